#!/usr/bin/env bash
# The end of the wine tests counts only the wine processes of its own
# prefix: a wine server of another prefix running meanwhile lets it pass,
# and a process of its own prefix left running fails it.
# usage: check_end_wine.sh WINESERVER
set -u
wineserver=$1
scratch=$(mktemp -d)
. "$(dirname "$0")/../check.sh"
end_wine=$(dirname "$0")/end_wine.sh
mkdir -p "$scratch/ours" "$scratch/theirs"
WINEPREFIX=$scratch/theirs "$wineserver" -p
cleanup() {
    WINEPREFIX=$scratch/theirs "$wineserver" -k 2>/dev/null
    [ -z "${left:-}" ] || kill "$left" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

out=$(WINEPREFIX=$scratch/ours bash "$end_wine" "$wineserver")
check "another prefix's wine server running" "$?:$(tail -n 1 <<<"$out")" "0:1 passed, 0 failed"
# A program under the name of a wine service, in the prefix that is ended.
cp "$(command -v sleep)" "$scratch/services.exe"
WINEPREFIX=$scratch/ours "$scratch/services.exe" 60 &
left=$!
out=$(WINEPREFIX=$scratch/ours bash "$end_wine" "$wineserver")
check "a process of its own prefix left running" "$?:$(tail -n 1 <<<"$out")" "1:0 passed, 1 failed"
check_summary
