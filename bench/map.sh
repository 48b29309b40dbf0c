#!/usr/bin/env bash
# What a register map costs: a read with a map of 4,096 registers (8 fields
# each, both values of each named) beside the same read without a map, and
# a save of 65,536 registers with that map beside the same save without,
# and a compare of 65,536 masked lines with that map beside the same
# compare of unmasked lines without it, in one run so that the machine's
# noise falls on all alike. The target is
# that each costs at most 1.3 times the wall time of the run without the
# map (no search that grows with the map for each register); the script
# fails when one misses it. Run by hand:
#   bench/map.sh [BUILD_DIR [EMULATOR]]   (default: build/default)
# BENCH_RUNS sets the runs of each command (1,000 native, 20 emulated); the
# saves run a tenth as often.
# Needs valgrind and hyperfine (apt-get install valgrind hyperfine).
set -eu
. "$(dirname "$0")/setup.sh" "${1:-}" "${2:-}" hyperfine python3

cd "$work"
# One register in 16 named, each with a field for each bit, both values
# of which are named.
python3 - >big.map <<'PY'
for r in range(4096):
    print(f"0x{r * 16:04X} REG_{r} volatile")
    for f in range(8):
        print(f"    FLD_{f}[{f}] 0=OFF_{f} 1=ON_{f}")
PY
$tool 1 3 -fe_reg_save 0 ffff >plain.set
sed 's/^\(0x[0-9A-F]* 0x[0-9A-F]*\)$/\1 0x7F/' plain.set >masked.set
read_cmd="$tool 1 3 -fe_reg_read 1f"
map_read_cmd="$tool --map big.map 1 3 -fe_reg_read 0x1F0"
save_cmd="$tool 1 3 -fe_reg_save 0 ffff"
map_save_cmd="$tool --map big.map 1 3 -fe_reg_save 0 ffff"
compare_cmd="$tool 1 3 -fe_reg_compare plain.set"
map_compare_cmd="$tool --map big.map 1 3 -fe_reg_compare masked.set"

if [ -z "$emulator" ]; then
    echo "instructions (callgrind), one run:"
    for name in read map_read save map_save compare map_compare; do
        cmd=${name}_cmd
        printf '  %-14s %s\n' "$name" "$(instructions ${!cmd})"
    done
fi

echo "wall time (hyperfine; $runs runs of each read, $((runs / 10 + 1)) of each save and compare):"
hyperfine -N --warmup $((runs / 10 + 1)) --runs "$runs" --export-json "$work/read.json" \
    "$read_cmd" "$map_read_cmd" >/dev/null 2>"$work/hyperfine.log"
hyperfine -N --warmup 2 --runs $((runs / 10 + 1)) --export-json "$work/save.json" --output=null \
    "$save_cmd" "$map_save_cmd" "$compare_cmd" "$map_compare_cmd" >/dev/null 2>>"$work/hyperfine.log"
python3 - "$work/read.json" "$work/save.json" <<'PY'
import json, sys
read, map_read = (r["mean"] for r in json.load(open(sys.argv[1]))["results"])
save, map_save, compare, map_compare = (r["mean"] for r in json.load(open(sys.argv[2]))["results"])
rows = [("read", read, map_read), ("save of 65536", save, map_save),
        ("compare 65536", compare, map_compare)]
for name, plain, mapped in rows:
    print(f"  {name:14} {plain * 1000:9.3f} ms without a map, {mapped * 1000:9.3f} ms with it: {mapped / plain:5.2f} x")
print("  target: each at most 1.3 x without the map")
sys.exit(0 if all(mapped <= 1.3 * plain for _, plain, mapped in rows) else 1)
PY
