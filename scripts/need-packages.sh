# Sourced by the scripts beside it.
# need_packages PKG...: installs the Debian packages that are missing when run
# as root, else names them and stops. An install that would remove a package
# the machine has (one that conflicts with a package asked for) is not made:
# it names what it would remove, and stops.
need_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages; install them as root with:" >&2
        echo "  apt-get install ${missing[*]}" >&2
        exit 1
    fi
    apt-get update -qq >&2 || return 1
    local removed
    removed=$(apt-get install -s -y "${missing[@]}" 2>/dev/null | sed -n 's/^Remv \([^ ]*\).*/\1/p')
    if [ -n "$removed" ]; then
        echo "Installing ${missing[*]} would remove $(echo $removed), which this machine has;" >&2
        echo "nothing was installed. Remove it yourself if you can do without it, then run this again." >&2
        exit 1
    fi
    echo "Installing ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
}

# What building the tool and the simulated card needs.
tool_packages=(cmake g++ ninja-build)

# What every build of the tool and its tests needs; scripts/test adds what
# each cross target needs.
base_packages=(cmake g++ ninja-build make googletest python3 python3-jsonschema binutils valgrind mandoc
    man-db lintian strace tmux jq)

# What the sanitizer build, its fuzzer and the static analysis need.
analysis_packages=(clang libclang-rt-14-dev clang-tidy cppcheck)
