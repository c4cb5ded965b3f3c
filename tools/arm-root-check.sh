#!/usr/bin/env bash
# An ARM package installed where it runs: registers qemu-user-static with
# binfmt_misc for the architecture (when no entry of that name is there
# yet), makes a new minimal Debian 12 root of that architecture
# (tools/fresh-root.sh create --arch), installs the package there with
# apt-get and runs the README's first try with only the installed files.
# The root is removed afterwards, also when a step fails.
#
#   tools/arm-root-check.sh ARCH ARM_BUILD_DIR      ARCH: arm64 or armhf
#
# The package is made with cpack from ARM_BUILD_DIR (build/arm64 or
# build/armhf of a build).  Needs root, mmdebstrap, cpack, qemu-user-static
# and the network to the Debian mirror.  Exit code 77, with the reason,
# where this machine's kernel cannot run the architecture (no binfmt_misc,
# or a registration that it refuses or that cannot serve a chroot): that is
# the machine, not the package, also under CI.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fresh_root="$repo/tools/fresh-root.sh"

usage() {
  echo "usage: $0 arm64|armhf ARM_BUILD_DIR" >&2
  exit 2
}
(( $# == 2 )) || usage
arch="$1"
build="$(realpath -m -- "$2")"
case "$arch" in
  arm64) emulator=aarch64 ;;
  armhf) emulator=arm ;;
  *) usage ;;
esac

fail() {
  echo "arm-root-check ($arch): $*" >&2
  exit 1
}
cannot_run_here() {
  echo "SKIPPED: arm-root-check ($arch): this machine cannot run $arch programs: $*"
  exit 77
}

started=$SECONDS
step() {
  echo "arm-root-check ($arch): $1 after $((SECONDS - started)) s"
}

[[ "$(id -u)" == 0 ]] || fail "must run as root (it registers binfmt_misc entries and makes a Debian root)"
for tool in mmdebstrap cpack; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done
[[ -f "$build/CPackConfig.cmake" ]] || fail "$build is no $arch build folder (no CPackConfig.cmake)"

# The registration is machine-wide and lasts until reboot: an entry that is
# there already is used as it is, and no other entry is touched.
binfmt=/proc/sys/fs/binfmt_misc
register_emulator() {
  local entry="$binfmt/qemu-$emulator" conf="/usr/lib/binfmt.d/qemu-$emulator.conf" words
  if [[ ! -e "$binfmt/register" ]]; then
    words="$(mount -t binfmt_misc binfmt_misc "$binfmt" 2>&1)" ||
      cannot_run_here "binfmt_misc cannot be mounted on $binfmt: $words"
  fi
  if [[ ! -e "$entry" ]]; then
    [[ -f "$conf" ]] || fail "$conf is missing (Debian package qemu-user-static)"
    words="$( (cat "$conf" >"$binfmt/register") 2>&1)" ||
      cannot_run_here "the kernel refuses the registration of $conf: $words"
  fi
  grep -qx enabled "$entry" || cannot_run_here "the binfmt_misc entry qemu-$emulator is disabled"
  # Without the F flag the kernel looks for the emulator inside the root,
  # where there is none.
  grep -qE '^flags: .*F' "$entry" ||
    cannot_run_here "the binfmt_misc entry qemu-$emulator was registered without the F flag, so it cannot serve a chroot"
}
register_emulator
step "qemu-$emulator registered with binfmt_misc"

version="$(sed -n -E 's/^project\(panelset VERSION ([0-9.]+) .*/\1/p' "$repo/CMakeLists.txt")"
try="$(sed -n '/^## First try after installing the package$/,/^## /s/^    //p' "$repo/README.md")"
[[ -n "$version" && -n "$try" ]] || fail "no version in CMakeLists.txt or no first try in README.md"

deb_dir="$(mktemp -d "/tmp/panelset-arm-deb-$arch.XXXXXX")"
trap 'rm -rf "$deb_dir"' EXIT
(cd "$build" && cpack -G DEB -B "$deb_dir") >/dev/null || fail "cpack could not make the $arch package"
deb="$deb_dir/panelset_${version}_$arch.deb"
[[ -f "$deb" ]] || fail "cpack made no $(basename "$deb")"
step "package built: $(basename "$deb")"

root="$(mktemp -d "/tmp/panelset-arm-root-$arch.XXXXXX")"
cleanup() {
  local status=$?
  rm -rf "$deb_dir"
  if ! "$fresh_root" remove "$root"; then
    echo "arm-root-check ($arch): the root $root could not be removed" >&2
    status=1
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

if ! "$fresh_root" create --arch "$arch" "$root"; then
  rmdir "$root" 2>/dev/null || true
  fail "mmdebstrap could not make the $arch root"
fi
cp "$deb" "$root/root/"
step "$arch root made"
machine="$("$fresh_root" run "$root" "uname -m" </dev/null)"
step "the root runs as $machine"

log="$root/root/first-try.log"
status=0
"$fresh_root" run "$root" "set -e; export DEBIAN_FRONTEND=noninteractive
  apt-get install -y /root/$(basename "$deb")
  cd /
  $try" </dev/null >"$log" 2>&1 || status=$?
cat "$log"
(( status == 0 )) || fail "the install and first try ended with exit code $status"
missing=""
for expected in "NODEINFO.DAT is updated." "User: GUEST" "*  1  9600 GUEST"; do
  grep -qF -- "$expected" "$log" || missing+=" \"$expected\""
done
[[ -z "$missing" ]] || fail "the first try's output lacks$missing"
step "apt-get installed the $arch package and the README's first try passed"
