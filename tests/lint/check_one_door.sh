#!/usr/bin/env bash
# Every register access of the tool goes through its one door (card.cpp),
# which stays shut once the user has interrupted or a line of output is
# lost: a loop that called the card's register functions itself would walk
# around both checks. Fails naming each other file that calls them.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
callers=$(grep -rlE '\<velkaro_fe_reg_(read|write)[[:space:]]*\(' tool --include='*.cpp' --include='*.h' |
    grep -vx 'tool/ops/card\.cpp')
if [ -n "$callers" ]; then
    echo "these call the card's register functions past its door (card.cpp):" >&2
    echo "$callers" >&2
    exit 1
fi
grep -qE '\<velkaro_fe_reg_read[[:space:]]*\(' tool/ops/card.cpp 2>/dev/null || {
    echo "no door: card.cpp does not call the card's read function" >&2
    exit 1
}
echo "one door: only card.cpp calls the card's register functions"
