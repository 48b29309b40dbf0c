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

# The same compilers and toolchain as the build under test.
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
config=(-G Ninja -DCMAKE_BUILD_TYPE=Release)
toolchain=$(cache CMAKE_TOOLCHAIN_FILE)
if [ -n "$toolchain" ]; then
    config+=("-DCMAKE_TOOLCHAIN_FILE=$toolchain")
else
    config+=("-DCMAKE_C_COMPILER=$(cache CMAKE_C_COMPILER)" "-DCMAKE_CXX_COMPILER=$(cache CMAKE_CXX_COMPILER)")
fi
step() { # WHAT COMMAND...
    if ! "${@:2}" >"$scratch/log" 2>&1; then
        echo "FAIL $1:"
        sed 's/^/  /' "$scratch/log"
        echo "0 passed, 1 failed"
        exit 1
    fi
}
step "the maker's library" "$cmake" -S "$top/tests/maker" -B "$scratch/maker-build" "${config[@]}"
step "the maker's library" "$cmake" --build "$scratch/maker-build"
step "the maker's library" "$cmake" --install "$scratch/maker-build" --prefix "$scratch/maker"

# Linux links the .so; Windows the DLL itself on 64 bits, its import
# library on 32 bits: the two ways a maker ships it.
windows=0 library=$scratch/maker/lib/libvelkaro.so
if [ -e "$build/bin/feregtool.exe" ]; then
    windows=1 library=$scratch/maker/bin/libvelkaro.dll
    case $toolchain in *i686*) library=$scratch/maker/lib/libvelkaro.dll.a ;; esac
fi
step "the tool against it" "$cmake" -S "$top" -B "$scratch/tool-build" "${config[@]}" \
    -DBUILD_TESTING=OFF "-DVELKARO_LIBRARY=$library"
step "the tool against it" "$cmake" --build "$scratch/tool-build"
step "the tool against it" "$cmake" --install "$scratch/tool-build" --prefix "$scratch/tool"

if [ $windows = 1 ]; then
    # Where Windows finds a DLL: the maker's driver puts it on the search
    # path; here it lies beside the program.
    cp "$scratch/maker/bin/libvelkaro.dll" "$scratch/tool/"
    tool=$scratch/tool/feregtool.exe
    winpath() { echo "Z:${1//\//\\}"; }
    export WINEDEBUG=-all VELKARO_SIM_DIR=$(winpath "$scratch/state") VELKARO_SIM_TRACE=$(winpath "$scratch/trace")
    shown=$(winpath "$scratch/tool/libvelkaro.dll")
else
    tool=$scratch/tool/bin/feregtool
    export LD_LIBRARY_PATH=$scratch/maker/lib VELKARO_SIM_DIR=$scratch/state VELKARO_SIM_TRACE=$scratch/trace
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
check "trace" "$(tr -d '\r' <"$scratch/trace")" "open span=2 chan=5 -> 35
fe_reg_write fd=35 reg=0x00000020 data=0x5A -> 0
close fd=35
open span=2 chan=5 -> 35
fe_reg_read fd=35 reg=0x00000020 -> 0 data=0x5A
close fd=35"

check_summary
