#!/usr/bin/env bash
# What a run holds in memory, against a reference revision (1.3.0, the last
# release that kept everything in fixed storage), built beside this run:
#   - the binary's writable data and BSS together (size): at most 1 MB;
#   - a plain read's peak resident memory (GNU time %M, the least of 10
#     runs of each): at most 1.25 times the reference's.
# The script fails when one is missed. By hand:
#   bench/memory.sh [BUILD_DIR [REVISION]]   (default: build/default, 7ae7c4b)
# Needs GNU time, binutils' size and git (apt-get install time binutils git).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
revision=${2:-7ae7c4b}
# Natively only: the reference is built with the host's compiler.
. "$top/bench/setup.sh" "${1:-}" "" /usr/bin/time size git python3

build_reference "$revision"

least_peak_kib() {
    local least=
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        local kib
        kib=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1)
        if [ -z "$least" ] || [ "$kib" -lt "$least" ]; then least=$kib; fi
    done
    echo "$least"
}
writable() { size "$1" | awk 'NR == 2 { print $2 + $3 }'; }

python3 - "$(writable "$work/prefix/bin/feregtool-sim")" "$(writable "$reference")" \
    "$(least_peak_kib "$work/prefix/bin/feregtool-sim" 1 3 -fe_reg_read 1f)" \
    "$(least_peak_kib "$reference" 1 3 -fe_reg_read 1f)" "$revision" <<'PY'
import sys
data, data_before, peak, peak_before = (int(a) for a in sys.argv[1:5])
print(f"  {'':40} {'this build':>12} {sys.argv[5]:>12}")
print(f"  {'writable data and BSS (size), bytes':40} {data:>12,} {data_before:>12,}"
      f"  (target: at most 1,048,576) {'ok' if data <= 1048576 else 'MISSED'}")
print(f"  {'peak resident memory of a read, KiB':40} {peak:>12,} {peak_before:>12,}"
      f"  {peak / peak_before:.2f} (target: at most 1.25) {'ok' if peak <= 1.25 * peak_before else 'MISSED'}")
sys.exit(0 if data <= 1048576 and peak <= 1.25 * peak_before else 1)
PY
