#!/usr/bin/env bash
# Runs one of the README's two fresh-machine commands on a new minimal
# Debian 12 root (tools/fresh-root.sh), in a clone of this checkout, exactly
# as the README writes it, and removes the root afterwards, also when the
# run fails.
#   .ci/fresh-machine.sh            the first command; its output must show
#                                   the updated record
#   .ci/fresh-machine.sh --second   the second command (every test)
# Needs root, mmdebstrap and git.  Each step's time is printed.  Under CI
# (tests/ci_mode.sh) CI=true is handed on to the command.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fresh_root="$repo/tools/fresh-root.sh"
which=1
if [[ "${1:-}" == "--second" ]]; then
  which=2
fi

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

"$fresh_root" create "$root"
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
fi
