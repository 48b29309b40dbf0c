#!/usr/bin/env bash
# What a run over the 31 channels of a span costs, every row in one run so
# that the machine's noise falls on both sides alike; the script fails when
# a row misses its target:
#   - a read on channels 1-31 against a read on one channel: wall time at
#     most 2 times;
#   - a compare of a 256-register set on channels 1-31 against 31 runs of
#     the same compare, one a channel, from a shell loop: wall time at most
#     0.25 times;
#   - a diff of registers 0-FF across channels 1-31 (7,936 reads) against a
#     dump of 7,936 registers of one channel: wall time at most 1.5 times.
# Every channel has register 0x1F written as channel 3 has, so that each
# compare and the diff end with status 0. Run by hand:
#   bench/channels.sh [BUILD_DIR [EMULATOR]]   (default: build/default)
# BENCH_RUNS sets the runs of each read (1,000 native, 20 emulated); the
# compares, the loops, the diff and the dump run a tenth as often. They run
# in BENCH_ROUNDS rounds (5), the two sides of a row in one order in a round
# and the other in the next, and a row shows the median round. Under an
# emulator only the wall times are measured.
# Needs valgrind and hyperfine (apt-get install valgrind hyperfine).
set -eu
. "$(dirname "$0")/setup.sh" "${1:-}" "${2:-}" hyperfine python3

cd "$work"
# Every channel of the span made and written as channel 3 is, so that no
# run makes a channel file while it is timed, and the set saved from one.
$tool 1 1-31 -fe_reg_write 1f 0a >/dev/null
$tool 1 3 -fe_reg_save 0 ff >set256

one_cmd="$tool 1 3 -fe_reg_read 1f"
all_cmd="$tool 1 1-31 -fe_reg_read 1f"
compare_cmd="$tool 1 1-31 -fe_reg_compare set256"
loop_cmd="bash -c 'for ((c = 1; c <= 31; c++)); do $tool 1 \$c -fe_reg_compare set256; done >/dev/null'"
diff_cmd="$tool 1 1-31 -fe_reg_diff 0 ff"
dump_cmd="$tool 1 3 -fe_reg_dump 0 1eff"

instructions_of one all compare diff dump

# In rounds, each side of a row first in one round and second in the next:
# the machine's pace drifts over the minutes the runs take, so each round
# compares its two sides among themselves, and a row shows the median round.
rounds=${BENCH_ROUNDS:-5}
: >hyperfine.log
for ((r = 0; r < rounds; r++)); do
    round_order "$r"
    reads=("$all_cmd" "$one_cmd")
    hyperfine -N --warmup $((runs / rounds / 10 + 1)) --runs $((runs / rounds + 1)) \
        --export-json reads-$r.json --output=null \
        "${reads[order[0]]}" "${reads[order[1]]}" >/dev/null 2>>hyperfine.log
    # Through the shell, as the loop is: hyperfine takes off what starting
    # the shell costs, from both sides.
    compares=("$compare_cmd" "$loop_cmd")
    hyperfine --warmup 1 --runs $((runs / rounds / 10 + 1)) \
        --export-json compares-$r.json --output=null \
        "${compares[order[0]]}" "${compares[order[1]]}" >/dev/null 2>>hyperfine.log
    sweeps=("$diff_cmd" "$dump_cmd")
    hyperfine -N --warmup 1 --runs $((runs / rounds / 10 + 1)) \
        --export-json sweeps-$r.json --output=null \
        "${sweeps[order[0]]}" "${sweeps[order[1]]}" >/dev/null 2>>hyperfine.log
done

echo "wall time (hyperfine; $rounds rounds of $((runs / rounds + 1)) runs of each read," \
    "$((runs / rounds / 10 + 1)) of the others; the median round):"
python3 "$bench_top/bench/rounds.py" "$rounds" \
    'reads:read on channels 1-31:read on one channel:2' \
    'compares:compare of 256 on channels 1-31:31 compares of 256 from a shell loop:0.25' \
    'sweeps:diff of 0-FF across channels 1-31:dump of 7,936 registers, one channel:1.5'
