#!/bin/sh
# Programs that overlap, each loading the package and dropping it at its
# end, under one interpreter: under ooRexx they share one rxapi daemon
# (interp_run.sh gives the whole test one of its own). In each try four
# programs start one after another, each once the one before has loaded;
# each, once the next has loaded and the one
# before has dropped, calls functions it has not called before, then drops
# and ends, so each ends after the one before. Every program must exit 0,
# and a program started after the last must find nothing registered. Ten
# tries, in the same daemon: what one try leaves, the next one's check sees.
# Usage: overlap_test.sh INTERPRETER REGISTRY_REXX "NAME..." [PACKAGE] (the names of the function table)
set -u
interp=$1 script=$2 names=names:$(echo $3 | tr ' ' ',')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programs=4 tries=10
status=0 try=0
while [ $try -lt $tries ]; do
    try=$((try + 1))
    d=$work/$try
    mkdir "$d"
    pids=""
    i=1
    while [ $i -le $programs ]; do
        steps="add:QAVLoadFuncs load call touch:$d/L$i"
        [ $i -lt $programs ] && steps="$steps wait:$d/L$((i + 1))"
        [ $i -gt 1 ] && steps="$steps wait:$d/D$((i - 1))"
        # One loads twice: still one drop withdraws its names.
        [ $i -eq 2 ] && steps="add:QAVLoadFuncs load $steps"
        "$interp" "$script" "$names $steps late drop touch:$d/D$i" > "$d/out$i" 2>&1 &
        pids="$pids $!"
        # The next starts once this one has loaded: programs that start
        # within a moment of each other can leave QAVLoadFuncs registered
        # (doc/reference.md), which is not what this test is about.
        n=0
        while [ ! -e "$d/L$i" ] && [ $n -lt 1000 ]; do sleep 0.01; n=$((n + 1)); done
        i=$((i + 1))
    done
    i=0
    for p in $pids; do
        i=$((i + 1))
        wait "$p" || { status=1; echo "FAIL: try $try, program $i of $programs exits $?:"; cat "$d/out$i"; }
    done
    "$interp" "$script" "$names expect:none" || { status=1; echo "FAIL: try $try: registered after the last program"; }
done
echo "$tries tries of $programs overlapping programs"

# Eight programs started at once, each loading, calling and dropping: a
# program started after them finds nothing registered, in each of 16
# rounds. Under ooRexx with a library that is no package, one program's
# RxFuncAdd can come between another's RxFuncAdd and QAVLoadFuncs and stay
# in the daemon (doc/reference.md); with the package entry nothing goes there.
# Usage's optional fourth argument: "package" where the library has it.
if [ "${4:-}" = package ] || ! "$interp" -v 2>&1 | grep -q "Open Object Rexx"; then
    round=0
    while [ $round -lt 16 ]; do
        round=$((round + 1))
        pids=""
        i=0
        while [ $i -lt 8 ]; do
            "$interp" "$script" "$names add:QAVLoadFuncs load call drop" > "$work/at-once$i" 2>&1 &
            pids="$pids $!"
            i=$((i + 1))
        done
        for p in $pids; do wait "$p" || { status=1; echo "FAIL: round $round: a program exits $?"; }; done
        "$interp" "$script" "$names expect:none" || { status=1; echo "FAIL: round $round of 8 at once: registered after them"; }
    done
    echo "16 rounds of 8 programs at once"
else
    echo "skipped: 8 programs at once: under ooRexx a library without the package entry may leave QAVLoadFuncs in the daemon (doc/reference.md)"
fi
exit $status
