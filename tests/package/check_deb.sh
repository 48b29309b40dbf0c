#!/usr/bin/env bash
# Makes the .deb packages of a build and checks each: the files it installs,
# exactly (no card library in feregtool's, the simulated card complete in
# feregtool-sim's, in a folder the system does not search), its fields, and
# that its changelog's last entry is its version.
# usage: check_deb.sh BUILD_DIR
set -u
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
. "$(dirname "$0")/../check.sh"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null || exit 1
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sort | tr '\n' ' '; }
tool=$(ls "$out"/feregtool_*.deb)
sim=$(ls "$out"/feregtool-sim_*.deb)
check "feregtool's files" "$(files "$tool")" "./usr/bin/feregtool \
./usr/share/bash-completion/completions/feregtool ./usr/share/doc/feregtool/README.md \
./usr/share/doc/feregtool/changelog.gz ./usr/share/doc/feregtool/copyright \
./usr/share/doc/feregtool/feregtool.schema.json ./usr/share/man/man1/feregtool.1.gz "
check "feregtool-sim's files" "$(files "$sim")" "./usr/bin/feregtool-sim \
./usr/lib/feregtool-sim/libvelkaro-sim.so ./usr/share/bash-completion/completions/feregtool-sim \
./usr/share/doc/feregtool-sim/changelog.gz ./usr/share/doc/feregtool-sim/copyright \
./usr/share/doc/feregtool-sim/feregtool.schema.json ./usr/share/man/man1/feregtool-sim.1.gz "
check "feregtool recommends" "$(dpkg-deb -f "$tool" Recommends)" "man-db, bash-completion"
check "feregtool-sim's package" "$(dpkg-deb -f "$sim" Package)" "feregtool-sim"
for deb in "$tool" "$sim"; do
    package=$(dpkg-deb -f "$deb" Package)
    dpkg-deb -x "$deb" "$out/$package"
    check "$package's changelog ends at its version" \
        "$(zcat "$out/$package/usr/share/doc/$package/changelog.gz" | head -n 1)" \
        "feregtool ($(dpkg-deb -f "$deb" Version)) unstable; urgency=medium"
done
check_summary
