#!/usr/bin/env bash
# What a sweep of 256 registers costs: one dump, beside one single read and
# beside a shell loop of 256 single reads, on the simulated card, in one run
# so that the machine's noise falls on all three alike. The dump's target is
# at most 1.5 times one read's wall time; the script fails when it is missed.
# Run by hand:
#   bench/dump.sh [BUILD_DIR [EMULATOR]]     (default: build/default, native)
#   bench/dump.sh build/win64 /usr/lib/wine/wine64
#   bench/dump.sh build/win32 scripts/wine32  (as root)
#   bench/dump.sh build/linux32 qemu-i386
# BENCH_RUNS sets the runs of each command (1,000 native, 20 emulated) and
# BENCH_LOOP_RUNS those of the loop (20 native; emulated, 0 skips it).
# Needs valgrind and hyperfine (apt-get install valgrind hyperfine).
set -eu
. "$(dirname "$0")/setup.sh" "${1:-}" "${2:-}" hyperfine python3

dump_cmd="$tool 1 3 -fe_reg_dump 0"
read_cmd="$tool 1 3 -fe_reg_read 1f"
loop_cmd="bash -c 'for ((r = 0; r < 256; r++)); do printf -v reg %x \$r; $tool 1 3 -fe_reg_read \$reg; done >/dev/null'"

if [ -z "$emulator" ]; then
    echo "instructions (callgrind), one run:"
    echo "  dump of 256     $(instructions $dump_cmd)"
    echo "  single read     $(instructions $read_cmd)"
fi

echo "wall time (hyperfine; $runs runs of each command, $loop_runs of the loop):"
hyperfine -N --warmup $((runs / 10 + 1)) --runs "$runs" --export-json "$work/one.json" \
    "$dump_cmd" "$read_cmd" >/dev/null 2>"$work/hyperfine.log"
echo '{"results": [{"mean": 0}]}' >"$work/loop.json"
if [ "$loop_runs" -gt 0 ]; then
    hyperfine --warmup 1 --runs "$loop_runs" --export-json "$work/loop.json" "$loop_cmd" \
        >/dev/null 2>>"$work/hyperfine.log"
fi
python3 - "$work/one.json" "$work/loop.json" <<'PY'
import json, sys
one = json.load(open(sys.argv[1]))["results"]
loop = json.load(open(sys.argv[2]))["results"][0]["mean"]
dump, read = one[0]["mean"], one[1]["mean"]
print(f"  dump of 256     {dump * 1000:8.3f} ms")
print(f"  single read     {read * 1000:8.3f} ms")
if loop:
    print(f"  loop of 256     {loop * 1000:8.3f} ms")
print(f"  dump / read     {dump / read:8.2f}   (target: at most 1.5)")
if loop:
    print(f"  loop / dump     {loop / dump:8.1f}")
sys.exit(0 if dump <= 1.5 * read else 1)
PY
