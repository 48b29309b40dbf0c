#!/usr/bin/env bash
# What it costs to hand each result line to the system before the next
# register access, as every access now does so that a lost line stops the
# card at once: a save of 65,536 registers into a file, with this build and
# with the build of a reference revision (1.3.0, the last release that kept
# its lines in its buffer between accesses), in one run so that the
# machine's noise falls on both alike. The target is at most 1.2 times the
# reference's wall time; the script fails when it misses it. By hand:
#   bench/handover.sh [BUILD_DIR [REVISION]]   (default: build/default, 7ae7c4b)
# BENCH_RUNS sets the runs of each command (30). A save of 1,024 registers
# on a card whose access takes a millisecond is shown beside it.
# Needs hyperfine and git (apt-get install hyperfine git).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
revision=${2:-7ae7c4b}
# Natively only: the reference is built with the host's compiler.
. "$top/bench/setup.sh" "${1:-}" "" hyperfine git python3
runs=${BENCH_RUNS:-30}

build_reference "$revision"

cd "$work"
hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/save.json" \
    --output="$work/save.out" "$tool 1 3 -fe_reg_save 0 ffff" "$reference 1 3 -fe_reg_save 0 ffff" \
    >/dev/null 2>"$work/hyperfine.log" || { cat "$work/hyperfine.log" >&2; exit 1; }
# The same on a card whose access takes a millisecond, as a card behind a
# slow driver does: 1,024 registers.
VELKARO_SIM_DELAY_MS=1 hyperfine -N --warmup 1 --runs 5 --export-json "$work/slow.json" \
    --output="$work/save.out" "$tool 1 3 -fe_reg_save 0 3ff" "$reference 1 3 -fe_reg_save 0 3ff" \
    >/dev/null 2>>"$work/hyperfine.log" || { cat "$work/hyperfine.log" >&2; exit 1; }
python3 - "$work/save.json" "$work/slow.json" "$revision" <<'PY'
import json, sys
now, before = (r["mean"] for r in json.load(open(sys.argv[1]))["results"])
slow_now, slow_before = (r["mean"] for r in json.load(open(sys.argv[2]))["results"])
print("a save into a file, on the same simulated card (hyperfine means):")
print(f"  {'':28} {'this build':>12} {sys.argv[3]:>12}  ratio")
print(f"  {'65,536 registers':28} {now * 1000:9.1f} ms {before * 1000:9.1f} ms  {now / before:5.2f}"
      "  (target: at most 1.2)")
print(f"  {'1,024 registers, 1 ms each':28} {slow_now * 1000:9.1f} ms {slow_before * 1000:9.1f} ms"
      f"  {slow_now / slow_before:5.2f}")
sys.exit(0 if now <= 1.2 * before else 1)
PY
