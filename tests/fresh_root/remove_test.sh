#!/usr/bin/env bash
# tools/fresh-root.sh remove on small stand-in roots (no mmdebstrap): what
# it must delete, and above all what it must leave alone.  Needs root for
# mount and chroot; skipped (exit 77) without it, a failure under CI.
#   remove_test.sh FRESH_ROOT_SCRIPT WORK_DIR
set -uo pipefail

script="$1" work="$2"
source "$(dirname "${BASH_SOURCE[0]}")/../ci_mode.sh"
if [[ "$(id -u)" != 0 ]]; then
  if running_in_ci; then
    echo "required under CI: tools/fresh-root.sh needs root to mount and chroot"
    exit 1
  fi
  echo "SKIPPED: tools/fresh-root.sh needs root to mount and chroot"
  exit 77
fi

# What an earlier run that failed half-way may have left mounted goes first,
# deepest first, so that the delete below cannot reach through it.
leftover_mounts() {
  awk -v work="$work" 'index($2, work "/") == 1 { print length($2) "\t" $2 }' /proc/mounts |
    sort -rn | cut -f2-
}
while read -r left; do
  [[ -n "$left" ]] && umount -l -- "$left"
done < <(leftover_mounts)
rm -rf --one-file-system "$work"
mkdir -p "$work"

background=()
trap 'for pid in "${background[@]}"; do kill -KILL "$pid" 2>/dev/null; done' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
mounted() {
  awk -v where="$1" '$2 == where { found = 1 } END { exit !found }' /proc/mounts
}

# A root as create leaves it: the marker, /proc, its own pseudo-terminals,
# /dev/shm, and a program of its own (a copy of sleep and its libraries).
make_root() {
  local root="$1" library
  mkdir -p "$root/proc" "$root/dev/pts" "$root/dev/shm" "$root/bin"
  touch "$root/.panelset-fresh-root"
  cp /bin/sleep "$root/bin/sleep"
  for library in $(ldd /bin/sleep | grep -o '/[^ ]*'); do
    mkdir -p "$root$(dirname "$library")"
    cp -L "$library" "$root$library"
  done
  mount -t proc proc "$root/proc"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
  mount -t tmpfs tmpfs "$root/dev/shm"
}

# 1. A folder that the script did not make is never deleted.
plain="$work/plain"
mkdir -p "$plain/data" && echo kept >"$plain/data/file"
if "$script" remove "$plain" >/dev/null 2>&1; then
  fail "remove succeeded on a folder without the marker"
fi
[[ -f "$plain/data/file" ]] || fail "remove deleted a folder without the marker"

# 2. A root with a program still running in it, its mounts, and a folder of
#    the machine wrongly bound into it: the program is ended, everything
#    unmounted, the root deleted, and the bound folder keeps its files.
root="$work/root"
outside="$work/outside"
mkdir -p "$outside" && echo kept >"$outside/file"
make_root "$root"
mkdir -p "$root/mnt/outside"
mount --bind "$outside" "$root/mnt/outside"
chroot "$root" /bin/sleep 300 &
inside=$!
background+=("$inside")
sleep 0.3
if ! "$script" remove "$root"; then
  fail "remove failed on a root with a program and mounts in it"
fi
if kill -0 "$inside" 2>/dev/null; then
  fail "the program in the root is still running"
  kill -KILL "$inside" 2>/dev/null
fi
wait "$inside" 2>/dev/null
[[ ! -e "$root" ]] || fail "the root is still there"
awk -v root="$root" 'index($2, root) == 1 { bad = 1 } END { exit bad }' /proc/mounts ||
  fail "something is still mounted under the root"
[[ -f "$outside/file" ]] || fail "the folder bound into the root lost its file"
[[ -c /dev/null ]] || fail "the machine's /dev/null is gone"

# 3. A mount that cannot be unmounted (held by a process outside the root):
#    the root stays as it is, and remove says so.
busy="$work/busy"
make_root "$busy"
echo kept >"$busy/file"
(cd "$busy/dev/shm" && exec sleep 300) &
holder=$!
background+=("$holder")
sleep 0.3
if "$script" remove "$busy" >"$work/busy.log" 2>&1; then
  fail "remove succeeded while a mount under the root was busy"
fi
grep -q "left in place" "$work/busy.log" || fail "remove did not say the busy root was left in place"
[[ -f "$busy/file" ]] || fail "remove deleted files of a root that stayed mounted"
mounted "$busy/dev/shm" || fail "the busy mount is gone"
kill "$holder"
wait "$holder" 2>/dev/null
"$script" remove "$busy" || fail "remove failed once the mount was free"
[[ ! -e "$busy" ]] || fail "the busy root is still there after its mount was freed"

rm -rf "$plain" "$outside"
(( failures == 0 )) && echo "fresh-root remove: all cases pass"
(( failures == 0 ))
