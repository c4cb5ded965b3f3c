#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a bounded time
# from the seed corpus kept beside this script.
#   tests/fuzz/run.sh [SECONDS_PER_TARGET]     (default 30)
# Environment: FUZZ_BUILD_DIR (default <repo>/build-fuzz).
# Exits non-zero when a target finds a crash; the input that caused it is
# left in $FUZZ_BUILD_DIR/artifacts/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
seconds=${1:-30}
build=${FUZZ_BUILD_DIR:-$repo/build-fuzz}
targets="command_line config_block host_command_line json_list node_record whole_run"

CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -G Ninja -DPANELSET_FUZZ=ON >/dev/null
for t in $targets; do cmake --build "$build" --target "${t}_fuzz" >/dev/null; done

mkdir -p "$build/artifacts"
status=0
for t in $targets; do
    # New inputs go to a scratch corpus; the kept seeds stay as they are.
    work="$build/corpus/$t"
    mkdir -p "$work"
    log="$build/$t.log"
    if "$build/tests/fuzz/${t}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/${t}-" "$work" "$here/corpus/$t" >"$log" 2>&1; then
        result=ok
    else
        result="CRASH (see $log and $build/artifacts/)"
        status=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "fuzz $t: ${runs:-?} executions in ${seconds} s: $result"
done
exit $status
