#!/usr/bin/env bash
# Configures this source tree once for each optional package hidden (its
# program's variable pointed at a path that does not exist) and once with
# all of them hidden, the way a machine without them meets the build.
# Each configure must succeed and name the hidden package exactly once; with
# everything hidden, panelset must still build and update a sample host.
#   configure_without.sh CMAKE GENERATOR SOURCE_DIR WORK_DIR
set -uo pipefail

cmake="$1" generator="$2" source="$3" work="$4"
rm -rf "$work"
mkdir -p "$work"

# name | the variable that finds it | how the configure output names it
cases=(
  "headers|PANELSET_DOS_CXX|libc6-dev-i386:"
  "mingw|PANELSET_WIN32_CXX|g++-mingw-w64-i686:"
  "dosbox|PANELSET_DOSBOX|dosbox:"
  "wine|PANELSET_WINE|wine:"
  "wine32|PANELSET_WINE32_LOADER|wine32 (dpkg --add-architecture i386):"
  "strace|PANELSET_STRACE|strace:"
  "tmux|PANELSET_TMUX|tmux:"
  "jq|PANELSET_JQ|jq:"
  "python|PANELSET_PYTHON|python3:"
  "clang-format|PANELSET_CLANG_FORMAT|clang-format:"
  "clang|PANELSET_CLANG|clang:"
  "clang-runtime|PANELSET_CLANG_FUZZER|libclang-rt-14-dev:"
  "man|PANELSET_MAN|man-db:"
  "groff|PANELSET_GROFF|groff-base:"
  "arm64|PANELSET_ARM64_CXX|g++-aarch64-linux-gnu:"
  "armhf|PANELSET_ARMHF_CXX|g++-arm-linux-gnueabihf:"
  "qemu|PANELSET_QEMU_AARCH64|qemu-user-static:"
)

configure() {
  local tree="$1"
  shift
  "$cmake" -S "$source" -B "$work/$tree" -G "$generator" "$@" >"$work/$tree.log" 2>&1
}

# The lines that name PACKAGE in a configure log.
named() {
  grep -cF -- "  $2" "$work/$1.log"
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

all_hidden=()
pids=()
for entry in "${cases[@]}"; do
  IFS='|' read -r name variable _ <<<"$entry"
  configure "$name" "-D$variable=/nonexistent/$name" &
  pids+=($!)
  all_hidden+=("-D$variable=/nonexistent/$name")
done
configure all "${all_hidden[@]}" &
pids+=($!)

index=0
for entry in "${cases[@]}" "all||"; do
  IFS='|' read -r name _ label <<<"$entry"
  if ! wait "${pids[$index]}"; then
    fail "configure without $name failed:"
    sed 's/^/    /' "$work/$name.log"
  elif [[ -n "$label" ]] && [[ "$(named "$name" "$label")" != 1 ]]; then
    fail "configure without $name names \"$label\" $(named "$name" "$label") times"
  fi
  index=$((index + 1))
done

# A missing wine hides the question of wine32, and a missing clang that of
# its run-time libraries: they are not asked.
for entry in "${cases[@]}"; do
  IFS='|' read -r name _ label <<<"$entry"
  [[ "$name" == wine32 || "$name" == clang-runtime ]] && continue
  count="$(named all "$label")"
  [[ "$count" == 1 ]] || fail "configure without everything names \"$label\" $count times"
done

if "$cmake" --build "$work/all" --target panelset mkbbs >"$work/all-build.log" 2>&1; then
  host="$work/drive-c"
  "$work/all/mkbbs" "$host/WC" >/dev/null
  screen="$(cd "$host/WC" && PANELSET_DRIVE_C="$host" "$work/all/panelset" /N=1 /U=Nobody 2>&1)"
  status=$?
  if [[ $status != 0 ]] || ! grep -qF "NODEINFO.DAT is updated." <<<"$screen"; then
    fail "panelset built without the optional packages did not update node 1 (exit code $status):"
    echo "$screen"
  fi
else
  fail "panelset and mkbbs do not build without the optional packages:"
  tail -n 30 "$work/all-build.log"
fi

if (( failures == 0 )); then
  rm -rf "$work"
  echo "every optional package may be missing: ${#cases[@]} configures and one without all of them pass"
fi
(( failures == 0 ))
