#!/bin/sh
# What a new program finds registered after others loaded and dropped the
# package. Each row is a list of programs run one after the other (their
# steps as tests/rexx/registry.rexx takes them), then a last program that
# checks which names it finds, under Regina and under ooRexx. Regina keeps
# registrations in the program itself, and so, under ooRexx, does the
# package; only a program's own RxFuncAdd goes to ooRexx's rxapi daemon,
# for every program after, until QAVLoadFuncs drops it.
#
# Where the library has ooRexx's package entry (PACKAGE is "package"),
# ooRexx's RxFuncAdd loads it as a library of its own kind: no name goes
# to the daemon, so no program leaves one there, and the process keeps
# the package's routines, which RxFuncDrop does not take back.
# Usage: registry_test.sh regina|oorexx INTERPRETER REGISTRY_REXX DOC_MD "NAME..." [PACKAGE]
# (the names of the function table)
set -u
kind=$1 interp=$2 script=$3 readme=$4 names=$5 package=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The reference's snippet that makes ooRexx forget the routines: the rexx
# block that calls RxFuncDrop.
snippet=$work/snippet.rexx
awk '/^```rexx$/ { inblock = 1; block = ""; next }
     /^```$/ && inblock { inblock = 0; if (block ~ /RxFuncDrop/) { printf "%s", block; exit } next }
     inblock { block = block $0 "\n" }' "$readme" > "$snippet"
if [ ! -s "$snippet" ]; then
    echo "FAIL: no rexx block with RxFuncDrop in $readme"
    exit 1
fi

# The package's names, from its function table; the snippet drops each.
if [ -z "$names" ]; then
    echo "FAIL: no names of the function table given"
    exit 1
fi
status=0
for n in $names; do
    grep -q "[' ]$n[' ]" "$snippet" || { status=1; echo "FAIL: the RxFuncDrop snippet of $readme leaves out $n"; }
done
names=names:$(echo $names | tr ' ' ',')

programs() {  # programs STEPS...: each as a program of its own
    for steps in "$@"; do
        "$interp" "$script" "$names $steps" || return 1
    done
}

rows=0
row() {  # row REGINA_FINDS OOREXX_FINDS STEPS...
    if [ "$kind" = oorexx ]; then want=$2; else want=$1; fi
    shift 2
    rows=$((rows + 1))
    if [ "$kind" = oorexx ]; then
        # A daemon for each row: what one row leaves registered is not the next one's.
        sh "$here/oorexx_run.sh" sh -c 'i=$1 s=$2 n=$3; shift 3; for p; do "$i" "$s" "$n $p" || exit 1; done' \
            sh "$interp" "$script" "$names" "$@" "expect:$want"
    else
        programs "$@" "expect:$want"
    fi || { status=1; echo "FAIL: programs [$*] then one finding [$want]"; }
}

# Loading twice, or over RxFuncAdd, registers no name twice: one drop withdraws all.
row none none 'add:QAVLoadFuncs load load expect:all drop'
row none none 'add:QAV_MD5 add:VADovi3 add:QAVLoadFuncs load expect:all drop'
# The reference's snippet in place of QAVDropFuncs, after calls: nothing left,
# in the program and after it; in the program, ooRexx keeps a package's.
in_program=none
[ "$kind" = oorexx ] && [ "$package" = package ] && in_program=all
row none none "add:QAVLoadFuncs load call snippet:$snippet expect:$in_program"
# A program that ends without its drop leaves nothing: under ooRexx the
# package's registrations are the process's, and QAVLoadFuncs has dropped
# the program's RxFuncAdd from the daemon.
row none none 'add:QAVLoadFuncs load call'
# ...nor does one that loads after it.
row none none 'add:QAVLoadFuncs load expect:all' 'add:QAVLoadFuncs load drop'
# An RxFuncAdd after the load is dropped by QAVDropFuncs too.
row none none 'add:QAVLoadFuncs load add:QAV_SHA drop'
# A program that ends (or is killed) after its RxFuncAdd and before
# QAVLoadFuncs leaves that name in ooRexx's daemon, owned by a process that
# is gone: no later program can drop it, even one that loads and drops;
# not where the library is a package, whose RxFuncAdd registers nothing.
left=QAVLoadFuncs
[ "$package" = package ] && left=none
row none $left 'add:QAVLoadFuncs'
row none $left 'add:QAVLoadFuncs' 'add:QAVLoadFuncs load call late drop'

echo "$rows rows, $kind"
exit $status
