#!/usr/bin/env bash
# Builds the tool as a packager or a developer does, with flags of their own
# (here clang's sanitizers in CMAKE_C_FLAGS and CMAKE_CXX_FLAGS, which need
# the C++ runtime), and runs it: the build must link with whatever the flags
# ask for, and without them link no C++ runtime at all.
# usage: check_own_flags.sh SOURCE_DIR CMAKE C_COMPILER CXX_COMPILER
set -u
src=$1 cmake=$2 cc=$3 cxx=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../check.sh"

flags=-fsanitize=address,undefined
if "$cmake" -S "$src" -B "$scratch/build" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_C_COMPILER="$cc" \
    -DCMAKE_CXX_COMPILER="$cxx" "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" >"$scratch/log" 2>&1 &&
    "$cmake" --build "$scratch/build" >>"$scratch/log" 2>&1; then
    check "builds with $flags" built built
else
    check "builds with $flags" "$(tail -n 5 "$scratch/log")" built
    check_summary
fi
out=$(VELKARO_SIM_DIR=$scratch/state "$scratch/build/bin/feregtool-sim" 1 3 -fe_reg_read 1f 2>&1)
check "and runs" "$?:$out" $'0:\nFE READ Reg=0x001F Data=00'
check_summary
