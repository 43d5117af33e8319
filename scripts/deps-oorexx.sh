#!/bin/sh
# Installs Open Object Rexx, which Debian does not package, from the .deb
# kept beside the repository, so that the REXX tests run under it too.
# Without an ooRexx and without the .deb (or without root), it says so and
# succeeds: the suite then runs under Regina alone.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
for rexx in /usr/local/bin/rexx /opt/ooRexx/bin/rexx; do
    if [ -x "$rexx" ] && "$rexx" -v 2>&1 | grep -q 'Open Object Rexx'; then
        exit 0
    fi
done
deb=""
dir="$repo/../shared/oorexx"
for f in "$dir"/oorexx-*.deb; do
    if [ -f "$f" ]; then deb=$f; break; fi
done
if [ -z "$deb" ]; then
    echo "qavfunc: no ooRexx installed and no oorexx-*.deb in $dir:" \
         "the REXX tests run under Regina only"
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "qavfunc: ooRexx is not installed; to run the REXX tests under it too, as root: dpkg -i $deb"
    exit 0
fi
echo "qavfunc: installing ooRexx from $deb"
dpkg -i "$deb"
ldconfig
