#!/bin/sh
# What the i386 build needs: the multilib compiler and the i386 libraries
# of the unit tests. The interpreter's header, and the i386 Regina that runs
# the REXX scripts, come from libregina3-dev, regina-rexx and libregina3 for
# i386, unpacked into build-i386/sysroot: they are not co-installable with
# the amd64 ones, which the other builds and the interpreter need.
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
# Regina's binary and libraries; libtinfo6 is what libregina3 links to.
unpack="libregina3-dev regina-rexx libregina3 libtinfo6"
if [ ! -f "$sysroot/usr/include/rexxsaa.h" ] || [ ! -x "$sysroot/usr/bin/regina" ]; then
    mkdir -p "$sysroot"
    tmp=$(mktemp -d)
    # shellcheck disable=SC2046
    (cd "$tmp" && apt-get download -q $(for p in $unpack; do printf '%s:i386 ' "$p"; done))
    for d in "$tmp"/*.deb; do
        dpkg -x "$d" "$sysroot"
    done
    rm -rf "$tmp"
fi
