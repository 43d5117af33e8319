#!/bin/sh
# Runs a REXX script under valgrind's memcheck; fails on any error or a
# failing script, and prints valgrind's summary line.
# Usage: memcheck.sh VALGRIND REGINA SCRIPT [ARGS...]
valgrind=$1 regina=$2
shift 2
log=$(mktemp)
"$valgrind" --error-exitcode=99 --leak-check=no --log-file="$log" "$regina" "$@"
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
