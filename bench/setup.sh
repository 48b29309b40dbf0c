# Sourced by the benchmarks beside it, after `set -eu`, with the build folder
# (default: build/default), the emulator that runs a cross build (none, or
# e.g. /usr/lib/wine/wine64, qemu-i386), and the commands they need. Installs that build
# into a scratch prefix, gives it a simulated card of its own with register
# 0x1F of span 1, channel 3 written, and sets $tool (the command that runs
# the simulated command, emulator and all: never the card command, which
# would reach a card), $work (removed at exit) and instructions().
# usage: . bench/setup.sh BUILD_DIR EMULATOR COMMAND...
# Sets $runs and $loop_runs too: BENCH_RUNS, or 1,000 runs of each command
# natively and 20 under an emulator; BENCH_LOOP_RUNS, or 20 runs of a shell
# loop natively and none under an emulator. Natively valgrind is needed.
bench_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$bench_top/build/default}
# A path to the emulator is made absolute, as the benchmark runs elsewhere.
emulator=$2
case $emulator in
*/*) emulator=$(cd "$(dirname "$emulator")" && pwd)/$(basename "$emulator") ;;
esac
shift 2
if [ -z "$emulator" ]; then
    set -- valgrind "$@"
    runs=${BENCH_RUNS:-1000} loop_runs=${BENCH_LOOP_RUNS:-20}
else
    runs=${BENCH_RUNS:-20} loop_runs=${BENCH_LOOP_RUNS:-0}
fi
for cmd in "$@"; do
    command -v "$cmd" >/dev/null || { echo "missing: $cmd" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
unset VELKARO_SIM_TRACE VELKARO_SIM_FAIL_OPEN VELKARO_SIM_READ_STATUS VELKARO_SIM_WRITE_STATUS
if [ ! -f "$work/prefix/feregtool.exe" ]; then
    tool="$emulator $work/prefix/bin/feregtool-sim"
    tool=${tool# }
    export VELKARO_SIM_DIR=$work/state
else
    # A Windows build: under wine the host's tree is drive Z:.
    tool="$emulator $work/prefix/simulated-card/feregtool.exe"
    export VELKARO_SIM_DIR="Z:${work//\//\\}\\state" WINEDEBUG=-all
    case $emulator in
    */wine32)
        # One wine session for the whole benchmark, as for the tests.
        "$emulator" --start
        trap '"$emulator" --stop; rm -rf "$work"' EXIT ;;
    esac
fi
$tool 1 3 -fe_reg_write 1f 0a >/dev/null

# Instructions that one run of a command executes, as callgrind counts them.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : //p'
}

# Sets order to the places of a row's two sides in round R of a script
# timed in rounds: as given in even rounds, swapped in odd ones, as
# rounds.py reads them back.
round_order() { # R
    if (($1 % 2)); then
        order=(1 0)
    else
        order=(0 1)
    fi
}

# Prints the instructions of one run of each command that $NAME_cmd holds,
# for each NAME given, natively only: an emulator's count would be its own.
instructions_of() { # NAME...
    [ -z "$emulator" ] || return 0
    echo "instructions (callgrind), one run:"
    local name cmd
    for name in "$@"; do
        cmd=${name}_cmd
        printf '  %-14s %s\n' "$name" "$(instructions ${!cmd})"
    done
}

# Builds the simulated command of an earlier revision of this repository
# (its history, not the network) beside this build's, as $reference: both
# then load the same simulated card, so that what differs is the tool's.
# Natively only: the reference is built with the host's compiler.
build_reference() { # REVISION
    mkdir "$work/reference"
    git -C "$bench_top" archive "$1" | tar -x -C "$work/reference"
    cmake -S "$work/reference" -B "$work/reference-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$work/reference-build" --target feregtool_sim >/dev/null
    reference=$work/prefix/bin/feregtool-sim-reference
    cp "$work/reference-build/bin/feregtool-sim" "$reference"
}
