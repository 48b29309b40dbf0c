# Sourced by the tests beside it, with $build (the build under test), $top
# (the source tree), $cmake and $scratch set: builds the stand-in for the
# card maker's library with the build's own compilers and toolchain, and
# installs it into $scratch/maker. Sets $windows (1 for a Windows build),
# $maker_library (the file a build links against: the .so; on Windows the
# DLL on 64 bits, its import library on 32, the two ways a maker ships it),
# $maker_bin (the folder that holds the .so or the DLL) and config (the
# options that configure a project as the build is configured).

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
config=(-G Ninja -DCMAKE_BUILD_TYPE=Release)
toolchain=$(cache CMAKE_TOOLCHAIN_FILE)
if [ -n "$toolchain" ]; then
    config+=("-DCMAKE_TOOLCHAIN_FILE=$toolchain")
else
    config+=("-DCMAKE_C_COMPILER=$(cache CMAKE_C_COMPILER)" "-DCMAKE_CXX_COMPILER=$(cache CMAKE_CXX_COMPILER)")
fi

step() { # WHAT COMMAND...: a step that must succeed, or the test fails here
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

windows=0 maker_library=$scratch/maker/lib/libvelkaro.so maker_bin=$scratch/maker/lib
if [ -e "$build/bin/feregtool.exe" ]; then
    windows=1 maker_library=$scratch/maker/bin/libvelkaro.dll maker_bin=$scratch/maker/bin
    case $toolchain in *i686*) maker_library=$scratch/maker/lib/libvelkaro.dll.a ;; esac
fi

# A host path as a Windows program under wine sees it, on drive Z:.
winpath() { echo "Z:${1//\//\\}"; }
