#!/usr/bin/env bash
# Builds the tool against a card maker's library, as an engineer with a card
# does with -DVELKARO_LIBRARY: a stand-in for the maker's libvelkaro is
# built and installed apart (tests/maker), the tool is configured, built and
# installed against it, and a write and a read go through it, which its
# trace shows; --version names it.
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

check_summary
