#!/usr/bin/env bash
# Makes the .deb packages of a build and has lintian check each as Debian
# would: no error and no warning (the explanation of each follows a tag).
# usage: check_lintian.sh BUILD_DIR LINTIAN
set -u
build=$1 lintian=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
. "$(dirname "$0")/../check.sh"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null || exit 1
for package in feregtool feregtool-sim; do
    deb=$(ls "$out/${package}"_*.deb)
    said=$("$lintian" --info --fail-on error,warning "$deb" 2>"$out/stderr")
    status=$?
    # As root lintian says so on standard error, which tells nothing of the package.
    said+=$(grep -vx 'running with root privileges is not recommended!' "$out/stderr")
    check "lintian on $package: no error, no warning" "status $status, ${#said} bytes said" \
        "status 0, 0 bytes said"
    [ -z "$said" ] || printf '%s\n' "$said" | sed 's/^/  /'
done
check_summary
