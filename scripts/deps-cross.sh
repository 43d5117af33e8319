#!/bin/sh
# What a build for a foreign architecture needs: the cross compiler and
# qemu-user-static from the host's packages, and that architecture's own
# libraries, Regina among them, unpacked into build-cross-ARCH/sysroot.
# The packages are fetched with an apt of their own (its lists and cache
# in build-cross-ARCH/apt, the host's sources): dpkg is never told about
# the foreign architecture, so nothing of it is installed on the host.
# Usage: scripts/deps-cross.sh aarch64|s390x
set -eu
arch=$1
case $arch in
    aarch64) deb=arm64 ;;
    s390x) deb=s390x ;;
    *) echo "qavfunc: no cross build for '$arch' (aarch64 or s390x)" >&2; exit 1 ;;
esac
triplet=$arch-linux-gnu
sh "$(dirname "$0")/deps.sh" "g++-$triplet" qemu-user-static

# Resolved by hand from their Depends: the C and C++ runtimes, OpenSSL,
# GoogleTest and libb2 (which loads libgomp) for the unit tests, and Regina
# with what it loads. The cross compiler brings its own libc6-dev and
# libstdc++ headers.
PKGS="libc6 libgcc-s1 libstdc++6 libssl3 libssl-dev libgtest-dev libb2-1 libb2-dev libgomp1
      regina-rexx libregina3 libregina3-dev libtinfo6"

top=build-cross-$arch
sysroot=$top/sysroot
stamp=$sysroot/.qav-packages
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(echo $PKGS)" ] && exit 0

apt=$PWD/$top/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/debs"
opts="-q -o APT::Architecture=$deb -o APT::Architectures::=$deb
      -o Dir::State::Lists=$apt/lists -o Dir::Cache=$apt/cache -o Dir::State::status=/dev/null"
# apt's _apt user cannot write into a root-owned build tree.
[ "$(id -u)" -ne 0 ] || opts="$opts -o APT::Sandbox::User=root"
# shellcheck disable=SC2086
apt-get $opts update > "$apt/update.log" 2>&1 || { cat "$apt/update.log" >&2; exit 1; }
rm -f "$apt/debs"/*.deb
# shellcheck disable=SC2086
(cd "$apt/debs" && apt-get $opts download $(for p in $PKGS; do printf '%s:%s ' "$p" "$deb"; done))
rm -rf "$sysroot"
mkdir -p "$sysroot"
for d in "$apt/debs"/*.deb; do
    dpkg -x "$d" "$sysroot"
done
echo $PKGS > "$stamp"
echo "qavfunc: $arch sysroot in $sysroot: $(ls "$apt/debs" | wc -l) packages"
