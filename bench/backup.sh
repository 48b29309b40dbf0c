#!/usr/bin/env bash
# What a backup costs a run that writes, every row in one run so that the
# machine's noise falls on both sides alike; the script fails when a row
# misses its target:
#   - a write with --backup against the same write without: wall time at
#     most 1.5 times;
#   - a load of a 65,536-line set (registers 0-FFFF) with --backup against
#     the same load without: wall time at most 2.5 times.
# A backup refuses a file that is there already, so before every run of
# either side, timed or warming up, hyperfine removes the backup file
# (--prepare, untimed): both sides pay the same removal, the side without
# a backup removing a file that is not there. The backup file is synced to
# its disk, and what that costs depends on what the folder lies on: the
# script prints the file system of the folder the backups go to, which is
# the scratch folder (mktemp -d: TMPDIR, else /tmp) or BENCH_BACKUP_DIR.
# Run by hand:
#   bench/backup.sh [BUILD_DIR [EMULATOR]]   (default: build/default)
#   BENCH_BACKUP_DIR=/var/tmp bench/backup.sh   # the backups on that disk
# BENCH_RUNS sets the runs of each write (1,000 native, 20 emulated); the
# loads run a tenth as often. They run in BENCH_ROUNDS rounds (5), the two
# sides of a row in one order in a round and the other in the next, and a
# row shows the median round. Under an emulator only the wall times are
# measured.
# Needs valgrind and hyperfine (apt-get install valgrind hyperfine).
set -eu
. "$(dirname "$0")/setup.sh" "${1:-}" "${2:-}" hyperfine python3

cd "$work"
# Where the backups go: the scratch folder, or a folder of their own in
# BENCH_BACKUP_DIR, removed at exit as the scratch folder is. A run whose
# backup was refused exits with 2, and hyperfine stops the script at it.
backups=$work
if [ -n "${BENCH_BACKUP_DIR:-}" ]; then
    backups=$(mktemp -d "$BENCH_BACKUP_DIR/feregtool-backup.XXXXXX")
    eval "set -- $(trap -p EXIT)"
    trap "rm -rf \"\$backups\"; $3" EXIT
fi
echo "backups in $backups ($(stat -f -c %T "$backups"), $(df -P "$backups" | awk 'NR == 2 { print $1 }'))"

# A few registers of the channel written, and the set of 65,536 saved from
# it, so that the load writes what the card holds already: every load
# writes the same bytes, with a backup or without.
for reg in 0 7 80 1234 abcd ffff; do
    $tool 1 3 -fe_reg_write $reg 5a >/dev/null
done
$tool 1 3 -fe_reg_save 0 ffff >set64k

write_cmd="$tool 1 3 -fe_reg_write 1f 0a"
backup_cmd="$tool --backup $backups/w.set 1 3 -fe_reg_write 1f 0a"
load_cmd="$tool 1 3 -fe_reg_load set64k"
loadbackup_cmd="$tool --backup $backups/b.set 1 3 -fe_reg_load set64k"

instructions_of write backup load loadbackup

# In rounds, each side of a row first in one round and second in the next:
# the machine's pace drifts over the minutes the runs take, so each round
# compares its two sides among themselves, and a row shows the median round.
rounds=${BENCH_ROUNDS:-5}
: >hyperfine.log
for ((r = 0; r < rounds; r++)); do
    round_order "$r"
    writes=("$backup_cmd" "$write_cmd")
    hyperfine -N --warmup $((runs / rounds / 10 + 1)) --runs $((runs / rounds + 1)) \
        --prepare "rm -f $backups/w.set" --export-json writes-$r.json --output=null \
        "${writes[order[0]]}" "${writes[order[1]]}" >/dev/null 2>>hyperfine.log
    loads=("$loadbackup_cmd" "$load_cmd")
    hyperfine -N --warmup 1 --runs $((runs / rounds / 10 + 1)) \
        --prepare "rm -f $backups/b.set" --export-json loads-$r.json --output=null \
        "${loads[order[0]]}" "${loads[order[1]]}" >/dev/null 2>>hyperfine.log
done

echo "wall time (hyperfine; $rounds rounds of $((runs / rounds + 1)) runs of each write," \
    "$((runs / rounds / 10 + 1)) of each load; the median round):"
python3 "$bench_top/bench/rounds.py" "$rounds" \
    'writes:write with --backup:write without:1.5' \
    'loads:load of 65,536 with --backup:load of 65,536 without:2.5'
