#!/usr/bin/env bash
# Checks that what a user gets, the install and the zip, starts on a clean
# Windows with the card's driver: every .exe and .dll in them imports only
# DLLs that every Windows has, the card library, or a DLL that lies in the
# same folder.
#   KERNEL32.dll    part of every Windows process
#   ntdll.dll       the native API beneath it, in every Windows process
#   msvcrt.dll      the C runtime that MinGW builds against, part of Windows
#   libvelkaro.dll  the card library: the maker's, which its driver package
#                   installs
#   velkaro-sim.dll the simulated card, beside the simulated command
# Nothing else is allowed: MinGW's own runtime (libgcc_s_*.dll,
# libstdc++-6.dll, libwinpthread-1.dll) is on no clean machine, so it must
# be linked in.
# usage: check_imports.sh OBJDUMP CMAKE CPACK BUILD_DIR
set -u
objdump=$1 cmake=$2 cpack=$3 build=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0 failed=0

check_folder() { # WHAT FOLDER
    local what=$1 folder=$2 binary dll dir found=0 bad card cards wrong
    while IFS= read -r -d '' binary; do
        found=1
        dir=$(dirname "$binary")
        bad=()
        while IFS= read -r dll; do
            case ${dll,,} in
            kernel32.dll | ntdll.dll | msvcrt.dll | libvelkaro.dll) ;;
            *) [ -n "$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit)" ] || bad+=("$dll") ;;
            esac
        done < <("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p')
        # Each command imports its own card library and never the other's.
        case ${binary#"$folder"/} in
        feregtool.exe) card=libvelkaro.dll ;;
        simulated-card/feregtool.exe) card=velkaro-sim.dll ;;
        *) card= ;;
        esac
        wrong=
        if [ -n "$card" ]; then
            cards=$("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: \(.*velkaro.*\)/\1/p' | tr '\n' ' ')
            [ "$cards" = "$card " ] || wrong="imports the card libraries ${cards:-(none) }rather than $card"
        fi
        if [ ${#bad[@]} -eq 0 ] && [ -z "$wrong" ]; then
            passed=$((passed + 1))
            echo "ok   $what ${binary#"$folder"/}"
        elif [ -n "$wrong" ]; then
            failed=$((failed + 1))
            echo "FAIL $what ${binary#"$folder"/} $wrong"
        else
            failed=$((failed + 1))
            echo "FAIL $what ${binary#"$folder"/} imports ${bad[*]}, which is neither part of Windows nor beside it"
        fi
    done < <(find "$folder" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
    if [ $found -eq 0 ]; then
        failed=$((failed + 1))
        echo "FAIL $what holds no .exe or .dll"
    fi
}

if "$cmake" --install "$build" --prefix "$scratch/install" >"$scratch/log" 2>&1; then
    check_folder install "$scratch/install"
else
    failed=$((failed + 1))
    echo "FAIL install"
    sed 's/^/  /' "$scratch/log"
fi

mkdir -p "$scratch/zip"
if "$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/package" >"$scratch/log" 2>&1 &&
    zip=$(find "$scratch/package" -maxdepth 1 -name '*.zip' -print -quit) && [ -n "$zip" ] &&
    (cd "$scratch/zip" && "$cmake" -E tar xf "$zip"); then
    check_folder zip "$scratch/zip"
else
    failed=$((failed + 1))
    echo "FAIL zip"
    sed 's/^/  /' "$scratch/log"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
