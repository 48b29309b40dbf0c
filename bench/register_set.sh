#!/usr/bin/env bash
# What the register-set operations cost, on 256 registers: a save, a
# compare and a load, beside one single read and one single write, and a
# shell loop of 256 single reads, on the simulated card, in one run so that
# the machine's noise falls on all alike. The target is that each costs at
# most 1.5 times the wall time of the single access it stands for (a load
# against one write, a save and a compare against one read); the script
# fails when one misses it. Run by hand:
#   bench/register_set.sh [BUILD_DIR [EMULATOR]]   (default: build/default)
# BENCH_RUNS sets the runs of each command (1,000 native, 20 emulated) and
# BENCH_LOOP_RUNS those of the loop (20 native; emulated, 0 skips it).
# Needs valgrind and hyperfine (apt-get install valgrind hyperfine).
set -eu
. "$(dirname "$0")/setup.sh" "${1:-}" "${2:-}" hyperfine python3

# The set of 256 registers that the compare and the load read, saved from
# the card itself, so that the compare finds them all equal.
cd "$work"
$tool 1 3 -fe_reg_save 0 >set256

save_cmd="$tool 1 3 -fe_reg_save 0"
compare_cmd="$tool 1 3 -fe_reg_compare set256"
load_cmd="$tool 1 3 -fe_reg_load set256"
read_cmd="$tool 1 3 -fe_reg_read 1f"
write_cmd="$tool 1 3 -fe_reg_write 1f 0a"
loop_cmd="bash -c 'for ((r = 0; r < 256; r++)); do printf -v reg %x \$r; $tool 1 3 -fe_reg_read \$reg; done >/dev/null'"

instructions_of save compare load read write

echo "wall time (hyperfine; $runs runs of each command, $loop_runs of the loop):"
hyperfine -N --warmup $((runs / 10 + 1)) --runs "$runs" --export-json "$work/one.json" \
    "$save_cmd" "$compare_cmd" "$load_cmd" "$read_cmd" "$write_cmd" >/dev/null 2>"$work/hyperfine.log"
echo '{"results": [{"mean": 0}]}' >"$work/loop.json"
if [ "$loop_runs" -gt 0 ]; then
    hyperfine --warmup 1 --runs "$loop_runs" --export-json "$work/loop.json" "$loop_cmd" \
        >/dev/null 2>>"$work/hyperfine.log"
fi
python3 - "$work/one.json" "$work/loop.json" <<'PY'
import json, sys
save, compare, load, read, write = (r["mean"] for r in json.load(open(sys.argv[1]))["results"])
loop = json.load(open(sys.argv[2]))["results"][0]["mean"]
rows = [("save of 256", save, read, "read"), ("compare of 256", compare, read, "read"),
        ("load of 256", load, write, "write")]
for name, mean, single, against in rows:
    print(f"  {name:16} {mean * 1000:9.3f} ms   {mean / single:5.2f} x one {against}")
print(f"  {'single read':16} {read * 1000:9.3f} ms")
print(f"  {'single write':16} {write * 1000:9.3f} ms")
if loop:
    print(f"  {'loop of 256':16} {loop * 1000:9.3f} ms   {loop / compare:5.1f} x the compare")
print("  target: each at most 1.5 x its single access")
sys.exit(0 if all(mean <= 1.5 * single for _, mean, single, _ in rows) else 1)
PY
