#!/usr/bin/env bash
# Configures, builds and runs every test of the project.
# Extra arguments go to ctest, e.g.  tools/test.sh -R blackbox
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PANELSET_TEST_BUILD:-$repo/build}"

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"
# --no-tests=error: a selection that matches no test is a failure, not a pass.
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" "$@"
