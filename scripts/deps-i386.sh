#!/bin/sh
# What the i386 build needs: the multilib compiler and the i386 libraries
# of the unit tests. The interpreter's header comes from libregina3-dev:i386,
# unpacked into build-i386/sysroot: that package is not co-installable with
# the amd64 one, which the other builds and the interpreter need.
set -eu
need=""
dpkg --print-foreign-architectures | grep -qx i386 || need="arch"
for p in g++-multilib libgtest-dev:i386 libssl-dev:i386; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need="$need $p"
done
sysroot=build-i386/sysroot
if [ -n "$need" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "qavfunc: the i386 build needs, as root:" >&2
        echo "  dpkg --add-architecture i386 && apt-get update && apt-get install -y g++-multilib libgtest-dev:i386 libssl-dev:i386" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    dpkg --add-architecture i386
    apt-get update -q
    apt-get install -y -q g++-multilib libgtest-dev:i386 libssl-dev:i386
fi
if [ ! -f "$sysroot/usr/include/rexxsaa.h" ]; then
    mkdir -p "$sysroot"
    tmp=$(mktemp -d)
    (cd "$tmp" && apt-get download -q libregina3-dev:i386)
    dpkg -x "$tmp"/libregina3-dev_*_i386.deb "$sysroot"
    rm -rf "$tmp"
fi
