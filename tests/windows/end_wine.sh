#!/usr/bin/env bash
# Ends the wine server of the test run, and with it every wine process that
# the tests started (the services that wine starts outlive each run), and
# checks that none is left running.
# usage: end_wine.sh WINESERVER
set -u
"$1" -k 2>/dev/null
"$1" -w
left=$(ps -eo pid=,stat=,comm= | awk '$2 !~ /^Z/ && $3 ~ /^(wineserver|wine64|wine-preloader|wine64-preloader|winedevice|services|explorer|plugplay|svchost|rpcss)/')
if [ -n "$left" ]; then
    echo "left running:"
    echo "$left"
    echo "0 passed, 1 failed"
    exit 1
fi
echo "1 passed, 0 failed"
