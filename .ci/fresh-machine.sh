#!/usr/bin/env bash
# Runs one of the README's two fresh-machine commands on a new minimal
# Debian 12 root (tools/fresh-root.sh), in a clone of this checkout, exactly
# as the README writes it, and removes the root afterwards, also when the
# run fails.
#   .ci/fresh-machine.sh            the first command; its output must show
#                                   the updated record
#   .ci/fresh-machine.sh --second   the second command (every test), then
#                                   the package: cpack -G DEB, apt-get
#                                   install, and the README's first try with
#                                   only the installed files
#   --plain                         on a root that is no mount point of its
#                                   own, as a plain chroot or build root is
# Needs root, mmdebstrap and git.  Each step's time is printed.  Under CI
# (tests/ci_mode.sh) CI=true is handed on to the command.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fresh_root="$repo/tools/fresh-root.sh"
which=1
plain=""
for option in "$@"; do
  case "$option" in
    --second) which=2 ;;
    --plain) plain=--plain ;;
    *) echo "usage: $0 [--second] [--plain]" >&2; exit 2 ;;
  esac
done

# The README's fresh-machine commands are its first indented lines that
# start with apt-get or dpkg.
command="$(sed -n -E 's/^    ((apt-get|dpkg) .*)$/\1/p' "$repo/README.md" | sed -n "${which}p")"
if [[ -z "$command" ]]; then
  echo "fresh-machine: README.md holds no command number $which" >&2
  exit 1
fi

root="$(mktemp -d /tmp/panelset-fresh-root.XXXXXX)"
cleanup() {
  local status=$?
  if ! "$fresh_root" remove "$root"; then
    echo "fresh-machine: the root $root could not be removed" >&2
    status=1
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

started=$SECONDS
step() {
  echo "fresh-machine: $1 after $((SECONDS - started)) s"
}

"$fresh_root" create $plain "$root"
step "root made"
git clone --quiet "$repo" "$root/root/panelset"
step "checkout cloned"

# A new login's environment, but for CI: under CI no test may skip.
source "$repo/tests/ci_mode.sh"
ci_setting=""
if running_in_ci; then
  ci_setting="export CI=true && "
fi
log="$root/root/command.log"
echo "fresh-machine: running in the new root: $command"
status=0
"$fresh_root" run "$root" "${ci_setting}cd /root/panelset && $command" </dev/null 2>&1 | tee "$log" || status=$?
step "command $which ended with exit code $status"
if (( status != 0 )); then
  exit "$status"
fi

if (( which == 1 )); then
  # tools/demo.sh's default run: node 1 becomes Night Owl from Lake Town, online.
  missing=""
  for expected in "NODEINFO.DAT is updated." "User: NIGHT OWL" "From: LAKE TOWN, TX" \
      "NoOp: Online" "exit code: 0"; do
    grep -qF -- "$expected" "$log" || missing+=" \"$expected\""
  done
  if [[ -n "$missing" ]]; then
    echo "fresh-machine: the output lacks$missing" >&2
    exit 1
  fi
  echo "fresh-machine: the README's first command showed the updated record"
  exit 0
fi

# The package as the README's "Get it" makes and installs it, and its first
# try word for word, run with the checkout moved out of reach so that only
# the installed files can answer.
version="$(sed -n -E 's/^project\(panelset VERSION ([0-9.]+) .*/\1/p' "$repo/CMakeLists.txt")"
try="$(sed -n '/^## First try after installing the package$/,/^## /s/^    //p' "$repo/README.md")"
if [[ -z "$version" || -z "$try" ]]; then
  echo "fresh-machine: no version in CMakeLists.txt or no first try in README.md" >&2
  exit 1
fi
package_log="$root/root/package.log"
status=0
"$fresh_root" run "$root" "set -e; export DEBIAN_FRONTEND=noninteractive
  cd /root/panelset/build && cpack -G DEB
  apt-get install -y ./panelset_${version}_amd64.deb
  mv /root/panelset /root/checkout-out-of-reach && cd /
  $try" </dev/null 2>&1 | tee "$package_log" || status=$?
step "the package and its first try ended with exit code $status"
(( status == 0 )) || exit "$status"
missing=""
for expected in "panelset_${version}_amd64.deb generated" "NODEINFO.DAT is updated." "User: GUEST" \
    "*  1  9600 GUEST"; do
  grep -qF -- "$expected" "$package_log" || missing+=" \"$expected\""
done
if [[ -n "$missing" ]]; then
  echo "fresh-machine: the package's output lacks$missing" >&2
  exit 1
fi
echo "fresh-machine: cpack, the install and the first try passed"
