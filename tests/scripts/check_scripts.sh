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
# On the simulated card, whatever the library search path holds: here the
# build's own stand-in for a card library, as a maker's folder would.
out=$(LD_LIBRARY_PATH=$scratch/build/tool/card_access/link-only "$scratch/scripts/feregtool" --version 2>/dev/null)
check "the quick start runs on the simulated card" "$out" "feregtool-sim $(sed -n 's/^  VERSION //p' "$scratch/CMakeLists.txt")
card library: $(realpath "$scratch/build/tool/lib/feregtool-sim/libvelkaro-sim.so")"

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

# As root, an install that would remove a package the machine has is not
# made: apt-get here is a stand-in that says it would remove one, and notes
# any install that is not a simulation.
if [ "$(id -u)" -eq 0 ]; then
    mkdir "$scratch/fake"
    printf '#!/bin/sh\nexit 1\n' >"$scratch/fake/dpkg-query"
    cat >"$scratch/fake/apt-get" <<'FAKE'
#!/bin/sh
case " $* " in
*" -s "*) echo "Remv qemu-user-binfmt [1:7.2+dfsg-7+deb12u18]"; echo "Inst qemu-user-static" ;;
*" update "*) ;;
*) echo "$*" >>"${0%/*}/installed" ;;
esac
FAKE
    chmod +x "$scratch/fake/dpkg-query" "$scratch/fake/apt-get"
    err=$(PATH=$scratch/fake:$PATH bash -c '. "$1/scripts/need-packages.sh"; need_packages qemu-user-static' \
        sh "$scratch" 2>&1 >/dev/null)
    check "an install that would remove a package stops" "$?:$err" \
        "1:Installing qemu-user-static would remove qemu-user-binfmt, which this machine has;
nothing was installed. Remove it yourself if you can do without it, then run this again."
    check "and installs nothing" "$(cat "$scratch/fake/installed" 2>/dev/null)" ""
else
    skip "an install that would remove a package stops" "needs root"
fi

check_summary
