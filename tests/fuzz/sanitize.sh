#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the tests of the host build once: the unit tests, the backend's,
# the black-box, fault and bad-input ones.  The DOS program is built by its
# own cross toolchain and the stress test measures timing, so both are left
# to the ordinary build, and so is the count of a run's system calls.
#   tests/fuzz/sanitize.sh
# Environment: SANITIZE_BUILD_DIR (default <repo>/build-sanitize).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${SANITIZE_BUILD_DIR:-$repo/build-sanitize}

cmake -S "$repo" -B "$build" -G Ninja -DPANELSET_SANITIZE=ON >/dev/null
cmake --build "$build"
# A report stops the program that made it, so no finding passes as a pass.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
ctest --output-on-failure --no-tests=error -j2 -LE '^(dosbox|stress)$' -E '^(panelset_com_fits_budget|core_builds_for_dos|blackbox\.CallCount\..*)$'
