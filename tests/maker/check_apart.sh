#!/usr/bin/env bash
# The card command and the simulated command never reach each other's
# library, whatever a user does: the simulated command, run with the card
# maker's library on the search path or preloaded, copied elsewhere or from
# a moved build, from a folder with libraries planted in it, through the
# process tests and the benchmarks, reaches the simulated card or nothing;
# the card command never loads the simulated card. A stand-in for the
# maker's library (tests/maker) shows in its trace whether it was reached.
# usage: check_apart.sh SOURCE_DIR BUILD_DIR CMAKE PYTHON [EMULATOR]
set -u
top=$1 build=$2 cmake=$3 python=$4 emulator=${5:-}
scratch=$(mktemp -d "$build/apart-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../check.sh"
. "$(dirname "$0")/stand_in.sh"

maker_trace=$scratch/maker-trace sim_trace=$scratch/sim-trace
# The traces of a run: the simulated card's, then the maker's library's.
traces() {
    for file in "$sim_trace" "$maker_trace"; do
        [ ! -f "$file" ] || tr -d '\r' <"$file"
        echo "--"
        rm -f "$file"
    done
}
sim_write=$'open span=1 chan=3 -> 2\nfe_reg_write fd=2 reg=0x0000001F data=0x55 -> 0\nclose fd=2\n--\n--'
maker_write=$'--\nmaker open span=1 chan=3 -> 1002\nmaker fe_reg_write fd=1002 reg=0x0000001F data=0x55 -> 0\nmaker close fd=1002\n--'
wrote=$'\nFE WRITE Reg=0x001F Data=55\nstatus 0'

if [ $windows = 1 ]; then
    sim=$build/bin/simulated-card/feregtool.exe card=$build/bin/feregtool.exe
    export WINEDEBUG=-all VELKARO_SIM_DIR=$(winpath "$scratch/state") VELKARO_SIM_TRACE=$(winpath "$sim_trace")
    export MAKER_CARD=$(winpath "$scratch/card") MAKER_TRACE=$(winpath "$maker_trace")
    # IN FOLDER PROGRAM ARGS...: standard output and error, then the status;
    # with the folders of $dll_path where Windows finds DLLs by PATH.
    dll_path=$(winpath "$maker_bin")
    run() {
        (cd "$2" && WINEPATH=$dll_path $emulator "${@:3}" 2>&1 | tr -d '\r'
            echo "status ${PIPESTATUS[0]}")
    }
    check "the simulated command with the maker's library on PATH" \
        "$(run in "$scratch" "$sim" 1 3 -fe_reg_write 1f 55)" "$wrote"
    check "it reached the simulated card" "$(traces)" "$sim_write"
    # The zip's simulated-card\ as the current folder: feregtool.exe finds
    # no card library there.
    check "the card command run from the simulated card's folder" \
        "$(run in "$build/bin/simulated-card" "$card" 1 3 -fe_reg_write 1f 55)" "$wrote"
    check "it reached the maker's library" "$(traces)" "$maker_write"
    check "its --version names the maker's library" \
        "$(run in "$build/bin/simulated-card" "$card" --version | sed -n 2p)" \
        "card library: $(winpath "$maker_bin")\\libvelkaro.dll"
    mkdir "$scratch/copy"
    cp "$sim" "$scratch/copy/"
    out=$(run in "$scratch" "$scratch/copy/feregtool.exe" 1 3 -fe_reg_write 1f 55)
    check "a copied simulated command without its library does not start" \
        "$([ "${out##*status }" != 0 ] && grep -c 'FE WRITE' <<<"$out")" 0
    check "and reaches no library" "$(traces)" $'--\n--'
    dll_path=
    out=$(run in "$scratch" "$card" 1 3 -fe_reg_write 1f 55)
    check "the build's card command without the maker's library does not start" \
        "$([ "${out##*status }" != 0 ] && grep -c 'FE WRITE' <<<"$out")" 0
    check "and reaches no library" "$(traces)" $'--\n--'
    path_var=WINEPATH path_value=$(winpath "$maker_bin")
else

sim=$build/bin/feregtool-sim card=$build/bin/feregtool
path_var=LD_LIBRARY_PATH path_value=$maker_bin
export VELKARO_SIM_DIR=$scratch/state VELKARO_SIM_TRACE=$sim_trace
export MAKER_CARD=$scratch/card MAKER_TRACE=$maker_trace
# IN FOLDER [VAR=VALUE...] PROGRAM ARGS...: standard output and error, then
# the status. The variables are the program's own: under qemu, qemu's
# dynamic loader would take a library path or a preload for itself.
run() {
    local folder=$2 vars=()
    shift 2
    while [[ $1 == *=* ]]; do
        vars+=("$1")
        shift
    done
    local program=("$@")
    if [ -n "$emulator" ]; then
        program=("$emulator")
        for var in "${vars[@]}"; do program+=(-E "$var"); done
        program+=("$@")
        vars=()
    fi
    (cd "$folder" && env "${vars[@]}" "${program[@]}" 2>&1; echo "status $?")
}
missing() { # PROGRAM LIBRARY: what the dynamic loader says when it lacks LIBRARY
    echo "$1: error while loading shared libraries: $2: cannot open shared object file: No such file or directory
status 127"
}

check "the simulated command with the maker's library on the search path" \
    "$(run in "$scratch" "LD_LIBRARY_PATH=$maker_bin" "$sim" 1 3 -fe_reg_write 1f 55)" "$wrote"
check "it reached the simulated card" "$(traces)" "$sim_write"
check "the simulated command with the maker's library preloaded" \
    "$(run in "$scratch" "LD_PRELOAD=$maker_bin/libvelkaro.so" "$sim" 1 3 -fe_reg_write 1f 55)" "$wrote"
check "it reached the simulated card" "$(traces)" "$sim_write"

mkdir -p "$scratch/copy" "$scratch/moved/bin" "$scratch/moved/lib"
cp "$sim" "$scratch/copy/"
check "a copied simulated command without its library" \
    "$(run in "$scratch" "LD_LIBRARY_PATH=$maker_bin" "$scratch/copy/feregtool-sim" 1 3 -fe_reg_write 1f 55)" \
    "$(missing "$scratch/copy/feregtool-sim" libvelkaro-sim.so)"
check "reaches no library" "$(traces)" $'--\n--'
cp "$sim" "$scratch/moved/bin/"
cp -r "$build/lib/feregtool-sim" "$scratch/moved/lib/"
check "a moved build's simulated command finds its own card" \
    "$(run in "$scratch" "LD_LIBRARY_PATH=$maker_bin" "$scratch/moved/bin/feregtool-sim" --version | sed -n 2p)" \
    "card library: $scratch/moved/lib/feregtool-sim/libvelkaro-sim.so"
check "and writes there" \
    "$(run in "$scratch" "LD_LIBRARY_PATH=$maker_bin" "$scratch/moved/bin/feregtool-sim" 1 3 -fe_reg_write 1f 55)" \
    "$wrote"
check "it reached the simulated card" "$(traces)" "$sim_write"

check "the card command with the simulated card's folder on the search path" \
    "$(run in "$scratch" "LD_LIBRARY_PATH=$build/lib/feregtool-sim" "$card" 1 3 -fe_reg_write 1f 55)" \
    "$(missing "$card" libvelkaro.so)"
check "reaches no library" "$(traces)" $'--\n--'
check "the card command with the simulated card preloaded" \
    "$(run in "$scratch" "LD_LIBRARY_PATH=$maker_bin" "LD_PRELOAD=$build/lib/feregtool-sim/libvelkaro-sim.so" \
        "$card" 1 3 -fe_reg_write 1f 55)" "$wrote"
check "it reached the maker's library" "$(traces)" "$maker_write"

# A folder that another user could have filled: libraries under every name
# the commands and the C library are loaded by. None is loaded from there.
mkdir "$scratch/planted"
for name in libvelkaro.so libvelkaro-sim.so libc.so.6; do
    cp "$maker_bin/libvelkaro.so" "$scratch/planted/$name"
done
check "the simulated command run from a folder of planted libraries" \
    "$(run in "$scratch/planted" "$sim" --version | sed -n 2p)" \
    "card library: $(realpath "$build/lib/feregtool-sim/libvelkaro-sim.so")"
check "the card command run from a folder of planted libraries" \
    "$(run in "$scratch/planted" "$card" 1 3 -fe_reg_write 1f 55)" "$(missing "$card" libvelkaro.so)"
check "reaches no library" "$(traces)" $'--\n--'
# No run path of the build names the current folder: no empty entry, and
# every entry is absolute or relative to the binary itself.
runpaths=$(find "$build" -type f \( -perm -u+x -o -name '*.so*' \) -exec sh -c \
    'readelf -d "$1" 2>/dev/null | sed -n "s/.*(R[UN]*PATH).*\[\(.*\)\]/\1/p"' sh {} \; | sort -u)
check "no run path searches the current folder" \
    "$(tr ':' '\n' <<<"$runpaths" | grep -v -e '^/' -e '^\$ORIGIN' | sed 's/^$/(empty)/')" ""

fi

# The process tests and the benchmarks run the simulated command, whatever
# library path they are started with.
out=$(env "$path_var=$path_value" "$python" "$top/tests/process/run_cases.py" \
    "write/arguments after the value ignored" $emulator "$sim" 2>&1)
check "a process test with the maker's library on the search path" "$out" \
    "ok   arguments after the value ignored
1 passed, 0 failed"
check "reaches no library of the maker" "$(cat "$maker_trace" 2>/dev/null)" ""
if [[ $emulator == */wine32 ]]; then
    # The benchmark brings up a wine session of its own and ends it, with
    # the one that the tests share.
    skip "the benchmarks run the simulated command" "they would end the tests' own wine session"
else
    out=$(env "$path_var=$path_value" bash -c '. "$1/bench/setup.sh" "$2" "$3" true >/dev/null
        $tool --version | tr -d "\r" | sed -n 2p' sh "$top" "$build" "$emulator" 2>&1)
    if [ $windows = 1 ]; then
        want='card library: Z:\\.*\\simulated-card\\velkaro-sim\.dll'
    else
        want='card library: /.*/lib/feregtool-sim/libvelkaro-sim\.so'
    fi
    check "the benchmarks run the simulated command" "$(grep -cx "$want" <<<"$out")" 1
    check "which reaches no library of the maker" "$(cat "$maker_trace" 2>/dev/null)" ""
fi
check_summary
