#!/bin/sh
# Runs a REXX script under valgrind's memcheck; fails on any error or a
# failing script, and prints valgrind's summary line. The suppressions
# cover ooRexx's own API client only.
# Usage: memcheck.sh VALGRIND INTERPRETER SCRIPT [ARGS...]
valgrind=$1 interp=$2
shift 2
log=$(mktemp)
"$valgrind" --error-exitcode=99 --leak-check=no --suppressions="$(dirname "$0")/oorexx.supp" \
    --log-file="$log" "$interp" "$@"
rc=$?
summary=$(grep 'ERROR SUMMARY' "$log")
echo "valgrind: ${summary#==*== }"
if [ "$rc" -ne 0 ] || ! grep -q 'ERROR SUMMARY: 0 errors' "$log"; then
    cat "$log"
    rm -f "$log"
    echo "memcheck FAILED (exit $rc)"
    exit 1
fi
rm -f "$log"
