#!/usr/bin/env bash
# Builds the tool against a card maker's library, as an engineer with a card
# does with -DVELKARO_LIBRARY: a stand-in for the maker's libvelkaro is
# built and installed apart (tests/maker), the tool is configured, built and
# installed against it, and a write and a read go through it, which its
# trace shows; --version names it. Then a library that lacks one of the
# four functions, first where the system finds libraries: the tool fails
# before it runs.
# usage: check_maker_library.sh SOURCE_DIR BUILD_DIR CMAKE [EMULATOR]
set -u
top=$1 build=$2 cmake=$3 emulator=${4:-}
scratch=$(mktemp -d "$build/maker-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../check.sh"
. "$(dirname "$0")/stand_in.sh"

step "the tool against it" "$cmake" -S "$top" -B "$scratch/tool-build" "${config[@]}" \
    -DBUILD_TESTING=OFF "-DVELKARO_LIBRARY=$maker_library"
step "the tool against it" "$cmake" --build "$scratch/tool-build"
step "the tool against it" "$cmake" --install "$scratch/tool-build" --prefix "$scratch/tool"

if [ $windows = 1 ]; then
    export MAKER_CARD=$(winpath "$scratch/card") MAKER_TRACE=$(winpath "$scratch/trace")
    # Where Windows finds a DLL: the maker's driver puts it on the search
    # path; here it lies beside the program.
    cp "$scratch/maker/bin/libvelkaro.dll" "$scratch/tool/"
    tool=$scratch/tool/feregtool.exe
    export WINEDEBUG=-all
    shown=$(winpath "$scratch/tool/libvelkaro.dll")
else
    tool=$scratch/tool/bin/feregtool
    export MAKER_CARD=$scratch/card MAKER_TRACE=$scratch/trace LD_LIBRARY_PATH=$scratch/maker/lib
    shown=$(realpath "$scratch/maker/lib/libvelkaro.so")
fi
check "files installed" "$(cd "$scratch/tool" && find . -type f -name '*velkaro*' | sort | tr '\n' ' ')" \
    "$([ $windows = 1 ] && echo './libvelkaro.dll ')"
run() { (cd "$scratch" && $emulator "$tool" "$@" 2>&1 | tr -d '\r'; echo "status ${PIPESTATUS[0]}"); }
check "--version" "$(run --version | sed 1d)" "card library: $shown
status 0"
rm -f "$scratch/trace"
check "write" "$(run 2 5 -fe_reg_write 20 5a)" "
FE WRITE Reg=0x0020 Data=5A
status 0"
check "read" "$(run 2 5 -fe_reg_read 20)" "
FE READ Reg=0x0020 Data=5A
status 0"
check "trace" "$(tr -d '\r' <"$scratch/trace")" "maker open span=2 chan=5 -> 1035
maker fe_reg_write fd=1035 reg=0x00000020 data=0x5A -> 0
maker close fd=1035
maker open span=2 chan=5 -> 1035
maker fe_reg_read fd=1035 reg=0x00000020 -> 0 data=0x5A
maker close fd=1035"

# A wrong or older libvelkaro, lacking one of the four functions, found
# before the right one: the loader binds every function at start, so the
# tool fails as a program whose library is missing does, before it runs
# (--version too), printing nothing and calling nothing; not halfway
# through, after a write's echo and before the write.
if [ $windows = 1 ]; then
    # Windows binds a program's ordinary imports as it loads it, and refuses
    # to start it when one is missing (0xC0000139); only a delay-loaded DLL
    # is bound at its first call. Wine starts the program all the same,
    # with a stand-in that fails when called, so it can only be seen that
    # the four are imported so.
    objdump=$(cache CMAKE_OBJDUMP)
    check "the four functions are imported from libvelkaro.dll as it loads" \
        "$("$objdump" -p "$tool" | sed -n '/DLL Name: libvelkaro.dll/,/^$/s/.*[0-9]  *\([_a-z]*\)$/\1/p' | tr '\n' ' ')" \
        "__velkaro_open_api_span_chan velkaro_close velkaro_fe_reg_read velkaro_fe_reg_write "
    check "and none at its first call (no delay-load directory)" \
        "$("$objdump" -p "$tool" | grep -c '^Entry d 0* 0* Delay Import Directory$')" 1
    skip "the tool with a library that lacks one of the four" \
        "wine starts a program whose DLL lacks an import, which fails only when called; Windows does not start it"
else
    symbol() { case $1 in open) echo __velkaro_open_api_span_chan ;; *) echo "velkaro_$1" ;; esac; }
    # ARGS...: the status, standard output and standard error
    run_apart() {
        (cd "$scratch" && $emulator "$tool" "$@" >"$scratch/out" 2>"$scratch/err"
            echo "status $?"; echo "out: $(cat "$scratch/out")"; echo "err: $(cat "$scratch/err")")
    }
    for lacks in open close fe_reg_read fe_reg_write; do
        step "a library that lacks $lacks" "$cmake" -S "$top/tests/maker" -B "$scratch/lacks-build" \
            "${config[@]}" "-DMAKER_LACKS=$lacks"
        step "a library that lacks $lacks" "$cmake" --build "$scratch/lacks-build"
        step "a library that lacks $lacks" "$cmake" --install "$scratch/lacks-build" --prefix "$scratch/lacks"
        failed_start="status 127
out: 
err: $tool: symbol lookup error: $tool: undefined symbol: $(symbol $lacks)"
        for args in "--version" "2 5 -fe_reg_write 20 a5"; do
            rm -f "$scratch/trace"
            # shellcheck disable=SC2086 # the words of the command line
            check "with a library that lacks $lacks first on the search path: $args" \
                "$(LD_LIBRARY_PATH=$scratch/lacks/lib:$scratch/maker/lib run_apart $args)" "$failed_start"
            check "and calls nothing" "$(cat "$scratch/trace" 2>/dev/null)" ""
        done
        rm -rf "$scratch/lacks-build" "$scratch/lacks"
    done
fi

check_summary
