#!/usr/bin/env bash
# Builds panelset and runs it once on a sample host under build/sample-bbs.
# Extra arguments replace the default command tail, e.g.
#   tools/demo.sh /N=3 /D
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$repo/build"

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target panelset mkbbs >/dev/null

# build/sample-bbs stands for drive C; the host lives in C:\WC, as MAKEWILD.DAT says.
drive_c="$build/sample-bbs"
rm -rf "$drive_c"
"$build/mkbbs" "$drive_c/WC"

if [ "$#" -eq 0 ]; then
  set -- /N=1 /B=14400 "/U=Night Owl" "/F=Lake Town, TX" /O=3 /S=1
fi
echo "\$ cd $drive_c/WC && PANELSET_DRIVE_C=$drive_c panelset $*"
cd "$drive_c/WC"
status=0
PANELSET_DRIVE_C="$drive_c" "$build/panelset" "$@" || status=$?
echo "exit code: $status"
exit "$status"
