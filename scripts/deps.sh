#!/bin/sh
# Installs the Debian packages a target needs, or says exactly what to run.
# Usage: scripts/deps.sh PACKAGE...
set -eu
missing=""
for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "qavfunc: missing Debian packages:$missing" >&2
    echo "qavfunc: run as root:  apt-get update && apt-get install -y$missing" >&2
    exit 1
fi
echo "qavfunc: installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q $missing
