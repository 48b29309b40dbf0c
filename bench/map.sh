#!/usr/bin/env bash
# What a register map costs a run, every row of the table in one run so
# that the machine's noise falls on all alike; the script fails when a row
# misses its target:
#   - a read with examples/fe.map against the same read without a map:
#     wall time at most 1.15 times;
#   - a read with a map of 1,024 registers, 3 fields each, one of them with
#     4 value names (130 KB), against the read without: wall time at most
#     1.35 times;
#   - a read with a map of 4,096 registers, 8 fields each, both values of
#     each named (1 MB), against the read without: wall time at most 2.5
#     times;
#   - the instructions that each of those two maps adds, per byte of map:
#     at most 12 (a figure that is stable, where a run's fixed cost is not);
#   - a save of 65,536 registers with a map of 4,096 registers 16 apart,
#     0x2000 apart and anywhere, against the same save without a map: wall
#     time at most 1.3 times at every spacing.
# It shows, besides, the instructions beside each wall time, the page
# faults of each read (GNU time), and the instructions that a map adds
# before its lines: a map of one line, and fe.map's first register alone.
# Run by hand:
#   bench/map.sh [BUILD_DIR [EMULATOR]]   (default: build/default)
# BENCH_RUNS sets the runs of each read (1,000 native, 20 emulated); the
# saves run a tenth as often. They run in BENCH_ROUNDS rounds (5), and a
# row shows the median round. Under an emulator only the wall times are
# measured. Needs valgrind, hyperfine and GNU time.
set -eu
. "$(dirname "$0")/setup.sh" "${1:-}" "${2:-}" hyperfine python3 /usr/bin/time

cd "$work"
cp "$bench_top/examples/fe.map" fe.map
python3 - <<'PY'
import random
with open("mid.map", "w") as f:
    for r in range(1024):
        f.write(f"0x{r * 4:04X} LINE_STATUS_{r:04d} volatile\n")
        f.write("    ALARM_STATE[7:6] 0=NONE 1=YELLOW 2=RED 3=BLUE\n")
        f.write("    TX_ENABLE[5] w1c\n")
        f.write("    LOOPBACK_SELECT[4:0]\n")
with open("big.map", "w") as f:
    for r in range(4096):
        f.write(f"0x{r * 16:04X} REG_{r} volatile\n")
        for k in range(8):
            f.write(f"    FLD_{k}[{k}] 0=OFF_{k} 1=ON_{k}\n")
anywhere = random.Random(7).sample(range(0x10000), 4096)
for name, regs in (("16", [r * 16 for r in range(4096)]),
                   ("2000", [r * 0x2000 for r in range(4096)]),
                   ("any", anywhere)):
    with open(f"spaced-{name}.map", "w") as f:
        for i, reg in enumerate(regs):
            f.write(f"0x{reg:X} REG_{i} volatile\n    LOW[3:0] 0=IDLE\n    HIGH[7:4]\n")
PY
# What a map costs before most of its lines: a map of one line, and fe.map's
# first register with its fields alone, which print what fe.map does.
printf '0x0000 X\n' >one.map
awk '/^0x/ { n++ } n == 1' fe.map >first.map
bytes() { wc -c <"$1" | tr -d ' '; }

read_cmd="$tool 1 3 -fe_reg_read 1f"
save_cmd="$tool 1 3 -fe_reg_save 0 ffff"
reads=(read "$read_cmd" small "$tool --map fe.map 1 3 -fe_reg_read 1f"
    mid "$tool --map mid.map 1 3 -fe_reg_read 1f" big "$tool --map big.map 1 3 -fe_reg_read 1f")
saves=(save "$save_cmd" save16 "$tool --map spaced-16.map 1 3 -fe_reg_save 0 ffff"
    save2000 "$tool --map spaced-2000.map 1 3 -fe_reg_save 0 ffff"
    saveany "$tool --map spaced-any.map 1 3 -fe_reg_save 0 ffff")

declare -A count faults_of
if [ -z "$emulator" ]; then
    for ((i = 0; i < ${#reads[@]}; i += 2)); do
        count[${reads[i]}]=$(instructions ${reads[i + 1]})
    done
    for ((i = 0; i < ${#saves[@]}; i += 2)); do
        count[${saves[i]}]=$(instructions ${saves[i + 1]})
    done
    count[one]=$(instructions $tool --map one.map 1 3 -fe_reg_read 1f)
    count[first]=$(instructions $tool --map first.map 1 3 -fe_reg_read 1f)
    # The fewest of 5 runs: a run may fault on a page or two of the loader's
    # more than another.
    faults() {
        for _ in 1 2 3 4 5; do
            /usr/bin/time -f %R "$@" 2>&1 >/dev/null | tail -n 1
        done | sort -n | head -n 1
    }
    for ((i = 0; i < ${#reads[@]}; i += 2)); do
        faults_of[${reads[i]}]=$(faults ${reads[i + 1]})
    done
fi

# In rounds: the machine's pace drifts over the minutes that 1,000 runs of
# each command take, one command after the other, so each round compares
# its commands among themselves, and a row shows the median round.
rounds=${BENCH_ROUNDS:-5}
: >hyperfine.log
for ((r = 0; r < rounds; r++)); do
    hyperfine -N --warmup $((runs / rounds / 10 + 1)) --runs $((runs / rounds + 1)) \
        --export-json reads-$r.json \
        "${reads[1]}" "${reads[3]}" "${reads[5]}" "${reads[7]}" >/dev/null 2>>hyperfine.log
    hyperfine -N --warmup 1 --runs $((runs / rounds / 10 + 1)) --export-json saves-$r.json \
        --output=null "${saves[1]}" "${saves[3]}" "${saves[5]}" "${saves[7]}" \
        >/dev/null 2>>hyperfine.log
done

python3 - "$rounds" "$(bytes mid.map)" "$(bytes big.map)" \
    "${count[read]:-}" "${count[small]:-}" "${count[mid]:-}" "${count[big]:-}" \
    "${count[save]:-}" "${count[save16]:-}" "${count[save2000]:-}" "${count[saveany]:-}" \
    "${faults_of[read]:-}" "${faults_of[small]:-}" "${faults_of[mid]:-}" "${faults_of[big]:-}" \
    "${count[one]:-}" "${count[first]:-}" "$(grep -c . fe.map)" "$(grep -c . first.map)" <<'PY'
import json, sys
rounds = int(sys.argv[1])

def means(kind):
    return [[r["mean"] for r in json.load(open(f"{kind}-{i}.json"))["results"]]
            for i in range(rounds)]

def median_round(each):
    """Per command, the round whose mean against the first command's is the
    median one (the lower of the two middle ones for an even count): that
    round's mean of the command, of the first command, and their ratio."""
    rows = []
    for i in range(len(each[0])):
        m = sorted(each, key=lambda r: r[i] / r[0])[(len(each) - 1) // 2]
        rows.append((m[i], m[0], m[i] / m[0]))
    return rows

reads = median_round(means("reads"))
saves = median_round(means("saves"))
mid_bytes, big_bytes = int(sys.argv[2]), int(sys.argv[3])
counts = [int(c) if c else None for c in sys.argv[4:12]]
faults = sys.argv[12:16]
floor = [int(c) if c else None for c in sys.argv[16:18]]
fe_lines, first_lines = int(sys.argv[18]), int(sys.argv[19])
ok = True

def ms(s):
    return f"{s * 1000:.2f} ms"

def row(what, got, target, shown):
    global ok
    met = got <= target
    ok = ok and met
    print(f"  {what:58} {shown:34} target at most {target:<5} {'ok' if met else 'MISSED'}")

def wall(what, row_of, target):
    mean, first, ratio = row_of
    row(what, ratio, target, f"{ms(mean)} / {ms(first)}: {ratio:.2f}")

def instr(i):
    return f"{counts[i]:,}" if counts[i] is not None else "-"

print("measure" + " " * 53 + "result")
wall("read with fe.map against without: wall", reads[1], 1.15)
wall("read with the 130 KB map against without: wall", reads[2], 1.35)
wall("read with the 1 MB map against without: wall", reads[3], 2.5)
if counts[0] is not None:
    for name, i, size in (("130 KB", 2, mid_bytes), ("1 MB", 3, big_bytes)):
        per_byte = (counts[i] - counts[0]) / size
        row(f"instructions per byte of the {name} map", per_byte, 12,
            f"({instr(i)} - {instr(0)}) / {size:,} = {per_byte:.1f}")
for name, i in (("16 apart", 1), ("0x2000 apart", 2), ("anywhere", 3)):
    wall(f"save of 65,536 with 4,096 registers {name}: wall", saves[i], 1.3)
if counts[0] is not None:
    print(f"  instructions of the saves: {instr(4)} without a map; {instr(5)}, {instr(6)} "
          f"and {instr(7)} with one")
    print(f"  instructions of the reads: {instr(0)} without a map; {instr(1)}, {instr(2)} "
          f"and {instr(3)} with fe.map, the 130 KB and the 1 MB one")
    print(f"  instructions that a map adds before its lines: {floor[0] - counts[0]:,} with a map "
          f"of one line, {floor[1] - counts[0]:,} with fe.map's first {first_lines} lines alone "
          f"(the same output); fe.map's {fe_lines} lines add {counts[1] - counts[0]:,}")
    print(f"  page faults of the reads (GNU time, the fewest of 5 runs): {faults[0]} without "
          f"a map; {faults[1]}, {faults[2]} and {faults[3]} with fe.map, the 130 KB and the "
          f"1 MB one")
sys.exit(0 if ok else 1)
PY
