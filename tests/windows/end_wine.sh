#!/usr/bin/env bash
# Ends the wine server of the test run's prefix (WINEPREFIX, or ~/.wine),
# and with it every wine process that the tests started (the services that
# wine starts outlive each run), and checks that none of that prefix is left
# running. Wine processes of other prefixes, another user's program or a
# session of one's own, are none of its business.
# usage: end_wine.sh WINESERVER
set -u
"$1" -k 2>/dev/null
"$1" -w
ours=$(realpath -m "${WINEPREFIX:-$HOME/.wine}")
# The prefix a process runs in, from its environment as it was started.
prefix_of() {
    local env prefix home
    env=$(tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null) || return 1
    prefix=$(sed -n 's/^WINEPREFIX=//p' <<<"$env")
    home=$(sed -n 's/^HOME=//p' <<<"$env")
    realpath -m "${prefix:-$home/.wine}"
}
left=
while read -r pid stat comm; do
    [[ $stat != Z* ]] || continue
    [[ $comm =~ ^(wineserver|wine64|wine-preloader|wine64-preloader|winedevice|services|explorer|plugplay|svchost|rpcss) ]] ||
        continue
    [ "$(prefix_of "$pid")" = "$ours" ] && left+="$pid $stat $comm"$'\n'
done < <(ps -eo pid=,stat=,comm=)
if [ -n "$left" ]; then
    echo "left running:"
    printf '%s' "$left"
    echo "0 passed, 1 failed"
    exit 1
fi
echo "1 passed, 0 failed"
