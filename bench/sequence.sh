#!/usr/bin/env bash
# What a run of steps costs: a sequence of 1,024 writes and 1,024 reads
# beside one single read run (2,048 single runs cost about a thousand times
# as much), and the check of a sequence of 65,536 lines (a dry run, which
# reads and checks it whole and prints its plan) beside a compare of a
# 65,536-line set, in one run so that the machine's noise falls on all
# alike. Targets: the sequence at most 4 times the read, the check at most
# 1.3 times the compare; the script fails when one is missed. Run by hand:
#   bench/sequence.sh [BUILD_DIR [EMULATOR]]   (default: build/default)
# BENCH_RUNS sets the runs of each command (1,000 native, 20 emulated); the
# sequences and the compare run a tenth as often.
# Needs valgrind and hyperfine (apt-get install valgrind hyperfine).
set -eu
. "$(dirname "$0")/setup.sh" "${1:-}" "${2:-}" hyperfine python3

cd "$work"
python3 - >rw.seq <<'PY'
for r in range(1024):
    print(f"-fe_reg_write {r:x} {r & 0xff:x}")
    print(f"-fe_reg_read {r:x}")
PY
python3 - >check.seq <<'PY'
for r in range(65536):
    print(f"-fe_reg_read {r:x}")
PY
# The set is saved once the sequence has written what it writes, so that
# the compare, run after it, finds the card as saved and ends with 0.
$tool 1 3 -fe_reg_run rw.seq >/dev/null
$tool 1 3 -fe_reg_save 0 ffff >plain.set
read_cmd="$tool 1 3 -fe_reg_read 1f"
run_cmd="$tool 1 3 -fe_reg_run rw.seq"
check_cmd="$tool --dry-run 1 3 -fe_reg_run check.seq"
compare_cmd="$tool 1 3 -fe_reg_compare plain.set"

instructions_of read run check compare

echo "wall time (hyperfine; $runs runs of the read, $((runs / 10 + 1)) of the others):"
hyperfine -N --warmup $((runs / 10 + 1)) --runs "$runs" --export-json "$work/read.json" \
    --output=null "$read_cmd" >/dev/null 2>"$work/hyperfine.log"
hyperfine -N --warmup 2 --runs $((runs / 10 + 1)) --export-json "$work/runs.json" --output=null \
    "$run_cmd" "$check_cmd" "$compare_cmd" >/dev/null 2>>"$work/hyperfine.log"
python3 - "$work/read.json" "$work/runs.json" <<'PY'
import json, sys
read = json.load(open(sys.argv[1]))["results"][0]["mean"]
run, check, compare = (r["mean"] for r in json.load(open(sys.argv[2]))["results"])
print(f"  single read                      {read * 1000:9.3f} ms")
print(f"  1,024 writes and 1,024 reads     {run * 1000:9.3f} ms: {run / read:5.2f} x the read (target: at most 4)")
print(f"  check of 65,536 lines (dry run)  {check * 1000:9.3f} ms")
print(f"  compare of 65,536 lines          {compare * 1000:9.3f} ms: the check {check / compare:5.2f} x (target: at most 1.3)")
sys.exit(0 if run <= 4 * read and check <= 1.3 * compare else 1)
PY
