#!/usr/bin/env bash
# Checks the quick-start commands as a newcomer meets them, in a copy of the
# tree: scripts/feregtool builds once and is quiet after that, and a user
# who is not root is told to install missing packages as root (a minimal
# Debian has no sudo).
# usage: check_scripts.sh SOURCE_DIR
set -u
src=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../check.sh"

# The tree without any build.
(cd "$src" && tar --exclude=./build --exclude=./.git -cf - .) | tar -xf - -C "$scratch"
export VELKARO_SIM_DIR=$scratch/state
want=$'\nFE READ Reg=0x001F Data=00'

# A first configure that fails says why, and leaves nothing behind that
# would stop the next run from configuring again.
cp "$scratch/CMakeLists.txt" "$scratch/CMakeLists.good"
echo 'message(FATAL_ERROR "broken on purpose")' >>"$scratch/CMakeLists.txt"
out=$("$scratch/scripts/feregtool" 1 3 -fe_reg_read 1f 2>"$scratch/broken.err")
check "a configure that fails fails the run" "$?:$out" "1:"
check "and says why" "$(grep -c 'broken on purpose' "$scratch/broken.err")" 1
mv "$scratch/CMakeLists.good" "$scratch/CMakeLists.txt"

out=$("$scratch/scripts/feregtool" 1 3 -fe_reg_read 1f 2>"$scratch/first.err")
check "first run builds, then reads" "$?:$out" "0:$want"
out=$("$scratch/scripts/feregtool" 1 3 -fe_reg_read 1f 2>"$scratch/second.err")
check "second run reads" "$?:$out" "0:$want"
check "second run says nothing of the build" "$(cat "$scratch/second.err")" ""
out=$("$scratch/scripts/feregtool" --version 2>/dev/null)
check "the quick start runs on the simulated card" "$out" "feregtool $(sed -n 's/^  VERSION //p' "$scratch/CMakeLists.txt")
card library: $(realpath "$scratch/build/tool/card_sim/libvelkaro.so")"

# Not root: the missing package is named, with the command to run as root.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 755 "$scratch"
fi
err=$("${as_user[@]}" bash -c '. "$1/scripts/need-packages.sh"; need_packages feregtool-no-such-package' \
    sh "$scratch" 2>&1 >/dev/null)
check "a user who is not root is told to install as root" "$err" \
    $'Missing Debian packages; install them as root with:\n  apt-get install feregtool-no-such-package'

check_summary
