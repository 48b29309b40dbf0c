#!/usr/bin/env bash
# Configures, builds and tests the tree as a newcomer or a packager would:
# no preset, CMake's own default generator, no build type, on a machine
# that lacks the optional test tools but GoogleTest's sources: the configure
# must say what it left out, warnings must not stop the build, and the rest
# must pass. Without GoogleTest too, the configure says so; with every test
# tool required, it stops and names what is missing. Every preset, on the
# other hand, makes warnings errors.
# usage: check_without_test_tools.sh SOURCE_DIR CMAKE CTEST C_COMPILER CXX_COMPILER MAKE
#                                    AR RANLIB STRIP PRESET_BUILD_DIR
set -u
src=$1 cmake=$2 ctest=$3 preset_build=${10}
scratch=$(mktemp -d)
trap "rm -rf \"$scratch\"" EXIT
. "$(dirname "$0")/../check.sh"

runs() { # DESCRIPTION COMMAND...: a step that must succeed, its output kept
    local what=$1
    shift
    "$@" >"$scratch/log" 2>&1
    local status=$?
    check "$what" "$status" 0
    [ "$status" -eq 0 ] || sed 's/^/  /' "$scratch/log"
}

says() { # TEXT: the last step's output holds TEXT, however CMake wrapped it
    check "says: $1" "$(tr -s ' \n' '  ' <"$scratch/log" | grep -cF -- "$1")" 1
}

# Every tool is hidden from the searches: the standard folders are ignored,
# so the build tools are named by their full paths. No generator is named,
# and none comes from the environment: CMake's own default, Make.
unset CMAKE_GENERATOR CMAKE_BUILD_TYPE
without_tools=(-DCMAKE_C_COMPILER="$4" -DCMAKE_CXX_COMPILER="$5" -DCMAKE_MAKE_PROGRAM="$6"
    -DCMAKE_AR="$7" -DCMAKE_RANLIB="$8" -DCMAKE_STRIP="$9"
    "-DCMAKE_IGNORE_PATH=/usr/bin;/bin;/usr/sbin;/sbin;/usr/local/bin"
    -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON -DFEREGTOOL_CHECK_NEWCOMER_BUILD=OFF)

runs "configure without test tools" "$cmake" -S "$src" -B "$scratch/build" "${without_tools[@]}"
says "Leaving out the process-level tests, the examples of the README and the manual, and the Windows resource check: python3 not found"
says "Leaving out the examples of the README and the manual (readme.examples, man.examples, man.examples.sim): jq not found"
says "Leaving out the manual page check: mandoc not found"
says "Leaving out the valgrind runs: valgrind not found"
says "Leaving out the package check by lintian (package.lintian): lintian not found"
says "Leaving out the manual page check at 80 columns: man not found"
check "with CMake's default generator" "$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' \
    "$scratch/build/CMakeCache.txt")" "Unix Makefiles"
check "no warning is an error without a preset" \
    "$(grep -rl --include=flags.make -e -Werror "$scratch/build" | sed "s|$scratch/build/||")" ""
runs "build without test tools" "$cmake" --build "$scratch/build" --parallel 2
runs "tests without test tools" "$ctest" --test-dir "$scratch/build" --output-on-failure
says "100% tests passed"

runs "configure without GoogleTest either" "$cmake" -S "$src" -B "$scratch/no-googletest-build" \
    "${without_tools[@]}" -DGOOGLETEST_SOURCE_DIR="$scratch/no-googletest"
says "Leaving out the unit tests: GoogleTest sources in $scratch/no-googletest not found"

"$cmake" -S "$src" -B "$scratch/required" "${without_tools[@]}" \
    -DGOOGLETEST_SOURCE_DIR="$scratch/no-googletest" -DFEREGTOOL_REQUIRE_TEST_TOOLS=ON >"$scratch/log" 2>&1
check "configure with every test tool required stops" "$?" 1
says "GoogleTest sources in $scratch/no-googletest not found; the unit tests need it (Debian package googletest)"

# Every configure preset makes warnings errors, and so the build that runs
# this test compiles each file of its own with -Werror.
presets=$(cd "$src" && "$cmake" --list-presets | sed -n 's/^ *"\([^"]*\)".*/\1/p')
for preset in $presets; do
    check "preset $preset makes warnings errors" \
        "$(cd "$src" && "$cmake" --preset "$preset" -N | grep -c '^ *FEREGTOOL_WERROR="ON"$')" 1
done
commands=$(grep '"command":' "$preset_build/compile_commands.json" | grep -v googletest)
check "this build compiles each of its files with -Werror" \
    "${commands:+some files, }$(grep -vc -e -Werror <<<"$commands") without" "some files, 0 without"

check_summary
