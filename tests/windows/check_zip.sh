#!/usr/bin/env bash
# Unpacks the Windows zip and checks it as a user with a card would meet it:
# feregtool.exe at the top with the README and the licence and no card
# library, which it loads as Windows finds it (without one it fails with the
# system's missing-library error, never with a result); simulated-card\ with
# a feregtool.exe and the simulated card's velkaro-sim.dll, which that copy
# loads (--version names it) and answers from.
# usage: check_zip.sh EMULATOR CMAKE CPACK BUILD_DIR VERSION
set -u
emulator=$1 cmake=$2 cpack=$3 build=$4 version=$5
scratch=$(mktemp -d "$build/zip-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../check.sh"

"$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/package" >/dev/null || exit 1
mkdir "$scratch/zip"
(cd "$scratch/zip" && "$cmake" -E tar xf "$scratch"/package/*.zip) || exit 1
check "the zip's files" "$(cd "$scratch/zip" && find . -type f | sort | tr '\n' ' ')" \
    "./LICENSE ./README.md ./feregtool.exe ./feregtool.schema.json ./simulated-card/feregtool.exe \
./simulated-card/velkaro-sim.dll "

winpath() { echo "Z:${1//\//\\}"; }
run() { # PROGRAM ARGS...: standard output, then "status N"
    (cd "$scratch" && VELKARO_SIM_DIR=$(winpath "$scratch/state") "$emulator" "$@" 2>"$scratch/err" |
        tr -d '\r'; echo "status ${PIPESTATUS[0]}")
}
sim=$scratch/zip/simulated-card/feregtool.exe
check "simulated-card\\feregtool.exe --version" "$(WINEDEBUG=-all run "$sim" --version)" "feregtool $version
card library: $(winpath "$scratch/zip/simulated-card/velkaro-sim.dll")
status 0"
check "simulated-card\\feregtool.exe read" "$(WINEDEBUG=-all run "$sim" 1 3 -fe_reg_read 1f)" "
FE READ Reg=0x001F Data=00
status 0"

# Without the card maker's library: no result, and wine's own error.
out=$(WINEDEBUG=-all,err+module run "$scratch/zip/feregtool.exe" 1 3 -fe_reg_read 1f)
check "feregtool.exe without a card library prints" "${out%status *}" ""
check "feregtool.exe without a card library fails" "$([ "${out##*status }" != 0 ] && echo failed)" "failed"
check "wine says why" "$(grep -c 'Library libvelkaro.dll (which is needed by .*feregtool.exe.*) not found' \
    "$scratch/err")" "1"

check_summary
