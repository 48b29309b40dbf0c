#!/usr/bin/env bash
# What waiting and watching cost, on the simulated card, in one run:
#  - a wait of 2 s at the default interval whose bits never come: the CPU
#    time it uses against its wall time (target: at most 5% of one core);
#  - a wait whose bits are there at once against a verify of the same bits
#    (target: at most 1.2 times the verify's wall time);
#  - a watch of 256 registers at a 1ms interval for 2 s: the time of one
#    sweep (2 s over the sweeps it made, less the interval) against the
#    reads of one dump of 256 registers (a dump less one single read)
#    (target: at most 1.5 times).
# The script fails when one misses its target. Run by hand:
#   bench/time.sh [BUILD_DIR [EMULATOR]]   (default: build/default)
# Needs valgrind, hyperfine and GNU time (apt-get install valgrind hyperfine time).
set -eu
. "$(dirname "$0")/setup.sh" "${1:-}" "${2:-}" hyperfine python3 /usr/bin/time

cd "$work"
$tool 1 3 -fe_reg_write 20 01 >/dev/null
/usr/bin/time -f "%U %S %e" -o wait.time $tool 1 3 -fe_reg_wait 20 02 02 2s >/dev/null 2>&1 || true
out=$($tool 1 3 -fe_reg_watch 0 ff 2s 1ms | tail -n 1)
sweeps=$(echo "$out" | sed -n 's/.*Sweeps=\([0-9]*\).*/\1/p')
hyperfine -N --warmup $((runs / 10 + 1)) --runs "$runs" --export-json "$work/one.json" \
    "$tool 1 3 -fe_reg_wait 20 01 01 5s" "$tool 1 3 -fe_reg_verify 20 01 01" \
    "$tool 1 3 -fe_reg_dump 0 ff" "$tool 1 3 -fe_reg_read 20" >/dev/null 2>"$work/hyperfine.log"
python3 - "$work/one.json" wait.time "$sweeps" <<'PY'
import json, sys
wait, verify, dump, read = (r["mean"] for r in json.load(open(sys.argv[1]))["results"])
user, system, wall = (float(x) for x in open(sys.argv[2]).read().split()[-3:])
sweeps = int(sys.argv[3])
cpu = (user + system) / wall
sweep = 2.0 / sweeps - 0.001
reads = dump - read
print(f"  wait of 2 s         {wall:6.2f} s wall, {user + system:6.3f} s CPU: {cpu * 100:5.2f} % of a core (target 5)")
print(f"  wait matched at once {wait * 1000:8.3f} ms, verify {verify * 1000:8.3f} ms: {wait / verify:5.2f} x (target 1.2)")
print(f"  watch of 256 at 1ms  {sweeps} sweeps in 2 s: {sweep * 1000:8.3f} ms a sweep, a dump's reads "
      f"{reads * 1000:8.3f} ms: {sweep / reads:5.2f} x (target 1.5)")
sys.exit(0 if cpu <= 0.05 and wait <= 1.2 * verify and sweep <= 1.5 * reads else 1)
PY
