#!/bin/sh
# Runs a test command for one interpreter, or skips it (exit 77) when that
# interpreter is not there. Under ooRexx the command gets an rxapi daemon
# of its own (oorexx_run.sh).
# Usage: interp_run.sh regina|oorexx INTERPRETER COMMAND [ARGS...]
set -u
kind=$1 interp=$2
shift 2
case $kind in
    regina) says='Regina' ;;
    oorexx) says='Open Object Rexx' ;;
    *) echo "FAIL: unknown interpreter kind $kind"; exit 1 ;;
esac
# Regina installs a "rexx" too: -v tells them apart.
if [ ! -x "$interp" ] || ! "$interp" -v 2>&1 | grep -q "$says"; then
    echo "skipped: no $kind interpreter ($says) at $interp"
    exit 77
fi
if [ "$kind" = oorexx ]; then
    exec sh "$(dirname "$0")/oorexx_run.sh" "$@"
fi
exec "$@"
