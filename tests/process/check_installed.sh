#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what it lays out: the
# tool, which finds the card library as the system finds libraries (the
# card maker's), and the simulated command, which finds the simulated card,
# under a file name of its own, in a folder of its own; each loads the
# library it should, and nothing but it and the C runtime.
# usage: check_installed.sh BUILD_DIR
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
prefix=$(realpath "$prefix")
. "$(dirname "$0")/../check.sh"

cmake --install "$build" --prefix "$prefix" >/dev/null || exit 1

files=$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')
check "installed files" "$files" "./bin/feregtool ./bin/feregtool-sim \
./lib/feregtool-sim/libvelkaro-sim.so ./share/bash-completion/completions/feregtool \
./share/bash-completion/completions/feregtool-sim \
./share/doc/feregtool-sim/changelog.gz ./share/doc/feregtool-sim/copyright \
./share/doc/feregtool-sim/feregtool.schema.json ./share/doc/feregtool/README.md \
./share/doc/feregtool/changelog.gz ./share/doc/feregtool/copyright \
./share/doc/feregtool/feregtool.schema.json ./share/man/man1/feregtool-sim.1.gz \
./share/man/man1/feregtool.1.gz "
# Compressed as gzip -9n, with no file name and no time in them, so that
# each build makes the same bytes.
for gz in $(cd "$prefix" && find . -name '*.gz' | sort); do
    check "$gz keeps no name, no time" "$(od -An -tx1 -N8 "$prefix/$gz" | tr -d ' ')" 1f8b080000000000
done

# The dynamic loader itself, which the C++ runtime linked in names for its
# thread-local storage, is no library a package must bring.
needed() {
    readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v '^ld-linux' | sort |
        tr '\n' ' '
}
runpath() { readelf -d "$1" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p'; }
check "feregtool needs" "$(needed "$prefix/bin/feregtool")" "libc.so.6 libvelkaro.so "
check "feregtool-sim needs" "$(needed "$prefix/bin/feregtool-sim")" "libc.so.6 libvelkaro-sim.so "
check "the simulated card needs" "$(needed "$prefix/lib/feregtool-sim/libvelkaro-sim.so")" "libc.so.6 "
check "feregtool's run path" "$(runpath "$prefix/bin/feregtool")" ""
check "feregtool-sim's run path" "$(runpath "$prefix/bin/feregtool-sim")" '$ORIGIN/../lib/feregtool-sim'

# Run from elsewhere, with nothing in the environment to find a library by.
run() { (cd / && env -u LD_LIBRARY_PATH VELKARO_SIM_DIR="$prefix/state" "$@" 2>&1; echo "status $?"); }
check "feregtool-sim --version" "$(run "$prefix/bin/feregtool-sim" --version)" "feregtool-sim $2
card library: $prefix/lib/feregtool-sim/libvelkaro-sim.so
status 0"
check "feregtool-sim read" "$(run "$prefix/bin/feregtool-sim" 1 3 -fe_reg_read 1f)" "
FE READ Reg=0x001F Data=00
status 0"
check "feregtool-sim --help says so" \
    "$(run "$prefix/bin/feregtool-sim" --help | grep -c 'built for the simulated card')" "1"

# The simulated command's manual names it wherever the command does: only
# the usage line, the headers of saved sets, backups and reset sets, and
# the JSON Schema's file keep the name feregtool, and the paragraph that
# tells it from the card command.
check "feregtool-sim(1) names feregtool" \
    "$(zcat "$prefix/share/man/man1/feregtool-sim.1.gz" | grep -n 'feregtool' | grep -v 'feregtool-sim' | cut -d: -f2-)" \
    ".Nd feregtool on the simulated card, for trying it without a card
.Nm feregtool ,
# feregtool $2 backup span 1 chan 3
Usage: feregtool  span chan -fe_reg_read/-fe_reg_write value
# feregtool $2 span 1 chan 3 registers 0x001C-0x001F
# feregtool $2 reset values of examples/fe.map
.Pa feregtool.schema.json ,
# feregtool $2 backup span 1 chan 3"

# The card command never loads the simulated card, even from its folder.
check "feregtool with the simulated card's folder on the search path" \
    "$(run env LD_LIBRARY_PATH="$prefix/lib/feregtool-sim" "$prefix/bin/feregtool" 1 3 -fe_reg_read 1f)" \
    "$prefix/bin/feregtool: error while loading shared libraries: libvelkaro.so: cannot open shared object file: No such file or directory
status 127"

# feregtool itself loads the card maker's library where the system has one,
# and else fails as the system fails a program whose library is missing.
maker=$(ldconfig -p | sed -n 's/.*libvelkaro\.so .*=> //p' | head -n 1)
if [ -n "$maker" ]; then
    check "feregtool --version" "$(run "$prefix/bin/feregtool" --version)" "feregtool $2
card library: $(realpath "$maker")
status 0"
else
    check "feregtool without the maker's library" "$(run "$prefix/bin/feregtool" 1 3 -fe_reg_read 1f)" \
        "$prefix/bin/feregtool: error while loading shared libraries: libvelkaro.so: cannot open shared object file: No such file or directory
status 127"
fi

check_summary
