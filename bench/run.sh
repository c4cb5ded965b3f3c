#!/usr/bin/env bash
# The cost of a run, measured side by side on the same sample host files:
#   bench/run.sh [RUNS]     (RUNS interleaved runs per figure, default 200)
# Builds a Release configure into build/release and the benchmark's own
# helpers into build/release/bench, then prints every figure.  Nothing here
# is a test: CI does not run it.
set -euo pipefail

runs="${1:-200}"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$repo/build/release"
tools="$build/bench"

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target panelset mkbbs >/dev/null
have_com=no
if cmake --build "$build" --target panelset_com >/dev/null 2>&1 && [ -f "$build/PANELSET.COM" ]; then
  have_com=yes
fi
mkdir -p "$tools"
cc -O2 -o "$tools/bare_update" "$repo/bench/bare_update.c"
# The yardstick that starts and locks as panelset does: linked statically,
# the two records locked and read again before the write.
cc -O2 -static -o "$tools/bare_locked_update" "$repo/bench/bare_locked_update.c"
cc -O2 -o "$tools/timer" "$repo/bench/timer.c" -lutil

panelset="$build/panelset"
bare="$tools/bare_update"
locked="$tools/bare_locked_update"
timer="$tools/timer"
work="$(mktemp -d /tmp/panelset-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# Hosts: 251 nodes (0 to 250) and a single node, each the \WC of its drive C.
"$build/mkbbs" "$work/big/WC" --nodes 251
"$build/mkbbs" "$work/one/WC" --nodes 1
"$build/mkbbs" "$work/old/WC" --layout 3

calls() {  # system calls of one run, start-up included
  local out="$work/strace.txt"
  strace -f -c -o "$out" "$@" >/dev/null 2>&1 || true
  awk '$NF == "total" { print $4 }' "$out"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
instructions() {  # instructions of one run in user space, start-up included, as valgrind counts them
  local out="$work/callgrind.out"
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1 || true
  awk '$1 == "summary:" { print $2 }' "$out"
}

echo "== Quiet update, 251-node NODEINFO.DAT, median of $runs interleaved runs"
cd "$work/big/WC"
export PANELSET_DRIVE_C="$work/big"
nodeinfo="$work/big/WC/NODEINFO.DAT"
mapfile -t medians < <("$timer" "$runs" \
  "$bare" MAKEWILD.DAT "$nodeinfo" 0 -- "$locked" MAKEWILD.DAT "$nodeinfo" 0 -- "$panelset" /N=0 /B=14400 /Q -- \
  "$bare" MAKEWILD.DAT "$nodeinfo" 250 -- "$locked" MAKEWILD.DAT "$nodeinfo" 250 -- "$panelset" /N=250 /B=14400 /Q)
have_strace=no
command -v strace >/dev/null && have_strace=yes
echo "bare C: read and write only; locked: static, both records locked and read again, as panelset"
printf '%-6s %10s %12s %14s %10s %10s %8s %8s %8s\n' node "bare (us)" "locked (us)" "panelset (us)" "/bare" "/locked" "bare" "locked" panelset
printf '%-6s %10s %12s %14s %10s %10s %8s %8s %8s\n' "" "" "" "" "" "" calls calls calls
for i in 0 1; do
  node=$((i * 250))
  b="${medians[$((3 * i))]}" l="${medians[$((3 * i + 1))]}" p="${medians[$((3 * i + 2))]}"
  bc=- lc=- pc=-
  if [ "$have_strace" = yes ]; then
    bc="$(calls "$bare" MAKEWILD.DAT "$nodeinfo" "$node")"
    lc="$(calls "$locked" MAKEWILD.DAT "$nodeinfo" "$node")"
    pc="$(calls "$panelset" "/N=$node" /B=14400 /Q)"
  fi
  printf '%-6s %10s %12s %14s %10s %10s %8s %8s %8s\n' "$node" "$b" "$l" "$p" "$(ratio "$p" "$b")" "$(ratio "$p" "$l")" "$bc" "$lc" "$pc"
done
# The runs above after the first find the record as asked and write
# nothing, while the floor writes its record every time: here every run
# of panelset writes, the baud alternating.
mapfile -t writing < <("$timer" "$runs" \
  "$locked" MAKEWILD.DAT "$nodeinfo" 250 -- "$panelset" /N=250 /B=9600 /Q -- "$panelset" /N=250 /B=14400 /Q)
echo "node 250, every run writing: locked ${writing[0]} us, panelset ${writing[1]} and ${writing[2]} us," \
  "/locked $(ratio "${writing[1]}" "${writing[0]}") and $(ratio "${writing[2]}" "${writing[0]}")"
# How a program's file was written can change what a start costs: a kernel
# that keeps a file written in large pieces (cp, an installer) in large
# page-cache folios maps it more cheaply than one the linker wrote piece by
# piece.  Both programs copied, so that the two start alike.
cp "$locked" "$work/locked-copy"
cp "$panelset" "$work/panelset-copy"
mapfile -t copied < <("$timer" "$runs" \
  "$work/locked-copy" MAKEWILD.DAT "$nodeinfo" 250 -- "$work/panelset-copy" /N=250 /B=14400 /Q)
echo "node 250, both programs copied: locked ${copied[0]} us, panelset ${copied[1]} us," \
  "/locked $(ratio "${copied[1]}" "${copied[0]}")"
if command -v valgrind >/dev/null; then
  li="$(instructions "$locked" MAKEWILD.DAT "$nodeinfo" 250)"
  pi="$(instructions "$panelset" /N=250 /B=14400 /Q)"
  echo "instructions, node 250: locked $li, panelset $pi ($(ratio "$pi" "$li")x, $((pi - li)) more)"
else
  echo "instructions: valgrind is missing to count them"
fi
faults() {  # page faults of one run, the mean of 20
  perf stat -x, -e page-faults -r 20 "$@" 2>&1 >/dev/null | awk -F, '$3 == "page-faults" { print $1 }'
}
lf="$(faults "$locked" MAKEWILD.DAT "$nodeinfo" 250 2>/dev/null || true)"
if [ -n "$lf" ]; then
  echo "page faults, node 250: locked $lf, panelset $(faults "$panelset" /N=250 /B=14400 /Q)"
else
  echo "page faults: perf is missing or may not count them here"
fi

echo
echo "== List mode (panelset /L)"
list_rc=0
"$panelset" /L >"$work/list.txt" 2>/dev/null || list_rc=$?
if [ "$list_rc" -eq 0 ] && grep -q "Node Baud" "$work/list.txt"; then
  if [ "$have_strace" = yes ]; then
    many="$(calls "$panelset" /L)"
    cd "$work/one/WC"
    one="$(PANELSET_DRIVE_C="$work/one" calls "$panelset" /L)"
    cd "$work/big/WC"
    update="$(calls "$panelset" /N=250 /B=14400 /Q)"
    echo "system calls: 1-node file $one, 251-node file $many, quiet update $update"
    echo "calls per node beyond the first: $(awk -v a="$many" -v b="$one" 'BEGIN { printf "%.2f", (a - b) / 250 }')"
    echo "calls beyond an update's own: 1-node file $((one - update)), 251-node file $((many - update))," \
      "$(awk -v a="$many" -v b="$update" 'BEGIN { printf "%.2f", (a - b) / 251 }') per node listed"
  else
    echo "list mode: built, but strace is missing to count its calls"
  fi
else
  echo "list mode: not built"
fi

echo
echo "== A 5-second pause on a pseudo-terminal (a refused version-3 MAKEWILD.DAT)"
cd "$work/old/WC"
read -r wall cpu < <(PANELSET_DRIVE_C="$work/old" "$timer" --pty "$panelset" /N=1)
echo "wall ${wall} s, processor ${cpu} s, CPU share $(awk -v c="$cpu" -v w="$wall" 'BEGIN { printf "%.2f%%", 100 * c / w }')"

echo
echo "== A long watch (--list --json --watch): 100000 changes, each waited for"
if command -v python3 >/dev/null; then
  python3 "$repo/bench/watch_memory.py" "$panelset" "$build/mkbbs" 100000
else
  echo "watch: python3 is missing to drive it"
fi

echo
echo "== PANELSET.COM"
if [ "$have_com" = no ]; then
  echo "PANELSET.COM: not built (the real-mode compiler or binutils is missing)"
  exit 0
fi
size="$(stat -c %s "$build/PANELSET.COM")"
echo "size: $size bytes of 40960 ($(awk -v s="$size" 'BEGIN { printf "%.1f", 100 * s / 40960 }')%)"
dosbox="$(command -v dosbox || true)"
if [ -z "$dosbox" ]; then
  echo "DOSBox: not installed"
  exit 0
fi
dos="$work/dos"
mkdir -p "$dos/WC"
cp "$work/big/WC/MAKEWILD.DAT" "$work/big/WC/NODEINFO.DAT" "$dos/WC/"
cp "$build/PANELSET.COM" "$dos/WC/"
gcc -m16 -c -o "$tools/null.o" "$repo/bench/null.S"
ld -m elf_i386 -Ttext 0x100 -e _start --oformat binary -o "$dos/WC/NULL.COM" "$tools/null.o"
# DOSBox's shell makes the file of a redirection even after a false IF: jump.
printf '@ECHO OFF\r\nCD \\WC\r\nPANELSET /N=250 /B=14400 /Q\r\nIF ERRORLEVEL 1 GOTO FAILED\r\nGOTO END\r\n:FAILED\r\nECHO FAILED>FAILED.TXT\r\n:END\r\n' >"$dos/UPDATE.BAT"
printf '@ECHO OFF\r\nCD \\WC\r\nNULL\r\n' >"$dos/NOTHING.BAT"
for batch in UPDATE NOTHING; do
  cat >"$dos/$batch.CNF" <<CONF
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=4
[cpu]
core=normal
cputype=386
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
[sblaster]
sbtype=none
[midi]
mpu401=none
mididevice=none
[dos]
keyboardlayout=none
[autoexec]
mount c "$dos"
c:
call $batch.BAT
exit
CONF
done
dosbox_runs=$(( runs < 10 ? runs : 10 ))
mapfile -t dosbox_medians < <(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$dos" "$timer" "$dosbox_runs" \
  "$dosbox" -conf "$dos/UPDATE.CNF" -exit -- "$dosbox" -conf "$dos/NOTHING.CNF" -exit)
if [ -f "$dos/WC/FAILED.TXT" ]; then echo "DOSBox: the quiet update failed"; exit 1; fi
u="${dosbox_medians[0]}" n="${dosbox_medians[1]}"
echo "DOSBox wall time, median of $dosbox_runs interleaved runs: quiet update $(awk -v x="$u" 'BEGIN { printf "%.3f", x / 1e6 }') s," \
  "a .COM that does nothing $(awk -v x="$n" 'BEGIN { printf "%.3f", x / 1e6 }') s," \
  "difference $(awk -v a="$u" -v b="$n" 'BEGIN { printf "%.3f", (a - b) / 1e6 }') s"
