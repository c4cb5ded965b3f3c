#!/usr/bin/env bash
# A new minimal Debian 12 machine in a folder, for trying the project as a
# new user would meet it.  Needs root and mmdebstrap.
#
#   tools/fresh-root.sh create DIR      make the root and give it /proc, its own
#                                       pseudo-terminals, /dev/shm and resolv.conf
#   tools/fresh-root.sh create --plain DIR
#                                       the same root as a plain chroot or build
#                                       root is: not a mount point of its own
#   tools/fresh-root.sh create --arch ARCH DIR
#                                       a root of another Debian architecture
#                                       (arm64, armhf), which runs here through
#                                       qemu-user-static registered with
#                                       binfmt_misc (tools/arm-root-check.sh)
#   tools/fresh-root.sh run DIR CMD...  run CMD with bash inside the root, in the
#                                       bare environment of a new login
#   tools/fresh-root.sh remove DIR      end its processes, unmount, delete
#
# Nothing of this machine is ever bound into the root: a delete through a
# bind mount would reach the machine's own files (its /dev above all).  The
# root's /dev holds device nodes of its own, made by mmdebstrap.
set -euo pipefail

# Marks a root as made here; remove deletes nothing without it.
marker=.panelset-fresh-root

usage() {
  echo "usage: $0 create [--plain] [--arch ARCH] DIR | run DIR CMD... | remove DIR" >&2
  exit 2
}

die() {
  echo "fresh-root: $*" >&2
  exit 1
}

# The folder as an absolute path without symbolic links, so that it compares
# equal to what /proc/mounts and /proc/PID/root show.  Paths with blanks or
# backslashes are refused: /proc/mounts writes them escaped.
resolve_root() {
  local dir="$1"
  [[ -n "$dir" ]] || usage
  case "$dir" in
    *[[:space:]\\]*) die "the folder name must not hold blanks or backslashes: $dir" ;;
  esac
  local resolved
  resolved="$(realpath -m -- "$dir")"
  [[ "$resolved" != "/" ]] || die "refusing to work on /"
  echo "$resolved"
}

machine_sources() {
  local file
  for file in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
    if [[ -s "$file" ]]; then
      echo "$file"
      return
    fi
  done
  die "no apt sources found (/etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list)"
}

# Mount points at or below the root, deepest first.
mounts_under() {
  local root="$1"
  awk -v root="$root" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/mounts |
    awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2-
}

# Process ids whose root directory is the root or lies inside it.
processes_in() {
  local root="$1" entry pid where
  for entry in /proc/[0-9]*; do
    pid="${entry#/proc/}"
    where="$(readlink "$entry/root" 2>/dev/null)" || continue
    if [[ "$where" == "$root" || "$where" == "$root"/* ]]; then
      echo "$pid"
    fi
  done
}

end_processes() {
  local root="$1" pids attempt
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    pids="$(processes_in "$root")"
    [[ -n "$pids" ]] || return 0
    if (( attempt < 8 )); then
      # shellcheck disable=SC2086
      kill -TERM $pids 2>/dev/null || true
    else
      # shellcheck disable=SC2086
      kill -KILL $pids 2>/dev/null || true
    fi
    sleep 1
  done
  pids="$(processes_in "$root")"
  [[ -z "$pids" ]] || echo "fresh-root: processes still running in $root:" $pids >&2
}

create() {
  local root sources plain=0 architecture=()
  while (( $# > 1 )); do
    case "$1" in
      --plain) plain=1; shift ;;
      --arch) [[ $# -gt 2 && "$2" =~ ^[a-z0-9]+$ ]] || usage; architecture=(--architectures="$2"); shift 2 ;;
      *) usage ;;
    esac
  done
  (( $# == 1 )) || usage
  root="$(resolve_root "$1")"
  if [[ -e "$root" ]] && [[ -n "$(ls -A "$root" 2>/dev/null)" ]]; then
    die "$root exists and is not empty"
  fi
  command -v mmdebstrap >/dev/null || die "mmdebstrap is missing (Debian package mmdebstrap)"
  sources="$(machine_sources)"

  # A folder from mktemp -d is private; apt's own user must reach into it.
  mkdir -p "$root"
  chmod 0755 "$root"
  if ! mmdebstrap --variant=apt --mode=root "${architecture[@]}" bookworm "$root" "$sources"; then
    # The folder was empty or new, so all of it is what mmdebstrap left.
    delete_root "$root" || true
    die "mmdebstrap failed"
  fi
  touch "$root/$marker"

  # The root is a mount point of its own, private, as / is on a machine:
  # tools that set up a mount namespace (unshare -m) change the propagation
  # of / and need it to be one.  Made first, so that it lies below the others.
  # A plain root leaves it out, as mmdebstrap and chroot alone do.
  if (( ! plain )); then
    mount --bind "$root" "$root"
    mount --make-private "$root"
  fi
  mount -t proc proc "$root/proc"
  mkdir -p "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
  rm -f "$root/dev/ptmx"
  ln -s pts/ptmx "$root/dev/ptmx"
  mount -t tmpfs tmpfs "$root/dev/shm"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
}

run() {
  local root
  root="$(resolve_root "$1")"
  shift
  (( $# > 0 )) || usage
  [[ -x "$root/usr/bin/env" ]] || die "$root is not a root made by this script"
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin bash -c "$*"
}

remove() {
  local root
  root="$(resolve_root "$1")"
  [[ -e "$root" ]] || return 0
  [[ -d "$root" ]] || die "$root is not a folder"
  # Only a root this script made is ever deleted, never a folder named by
  # mistake.
  [[ -e "$root/$marker" ]] || die "$root was not made by $0 (no $marker in it): left in place"
  delete_root "$root"
}

# Ends the processes in ROOT, unmounts everything under it and deletes it;
# leaves it in place when anything stays mounted.
delete_root() {
  local root="$1" mount_point left attempt
  end_processes "$root"
  for attempt in 1 2 3; do
    while read -r mount_point; do
      [[ -n "$mount_point" ]] || continue
      umount -- "$mount_point" 2>/dev/null || true
    done < <(mounts_under "$root")
    [[ -n "$(mounts_under "$root")" ]] || break
    end_processes "$root"
    sleep 1
  done

  left="$(mounts_under "$root")" || { echo "fresh-root: cannot read /proc/mounts, $root is left in place" >&2; return 1; }
  if [[ -n "$left" ]]; then
    echo "fresh-root: still mounted, $root is left in place:" >&2
    echo "$left" >&2
    return 1
  fi
  rm -rf --one-file-system -- "$root"
}

(( $# >= 2 )) || usage
[[ "$(id -u)" == 0 ]] || die "must run as root"
command="$1"
shift
case "$command" in
  create) create "$@" ;;
  run) run "$@" ;;
  remove) (( $# == 1 )) || usage; remove "$1" ;;
  *) usage ;;
esac
