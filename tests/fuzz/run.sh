#!/bin/sh
# Fuzzes every entry function for a bounded time, starting from the
# committed seeds. A crash or a wrong answer fails the run and leaves the
# input in BUILD/artifacts for reproduction: BUILD/tests/fuzz/TARGET FILE.
# Usage: run.sh BUILD SECONDS
#
# The entry functions run for twice SECONDS; beside them, on another
# core, the context decoder from random bytes and then from contexts
# changed field by field, SECONDS each.
set -eu
build=$1 seconds=$2
here=$(dirname "$0")
mkdir -p "$build/artifacts"

# fuzz NAME TARGET SECONDS MAX_LEN [SEEDS]: one target; its log in
# BUILD/fuzz-NAME.log, its count of runs in BUILD/fuzz-NAME.runs.
fuzz() {
    name=$1 target=$2 time=$3 max_len=$4
    shift 4
    corpus=$build/corpus-$name
    log=$build/fuzz-$name.log
    mkdir -p "$corpus"
    if ! ASAN_OPTIONS=detect_leaks=1 "$build/tests/fuzz/$target" -max_total_time="$time" \
            -max_len="$max_len" -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
            "$corpus" "$@" >"$log" 2>&1; then
        tail -40 "$log"
        echo "fuzz: $name FAILED; input left in $build/artifacts/"
        return 1
    fi
    sed -n 's/^stat::number_of_executed_units: *//p' "$log" > "$build/fuzz-$name.runs"
}

# Every function of the table in one run, byte 0 choosing among them.
fuzz entry qav_fuzz "$((2 * seconds))" 70000 "$here/seeds" &
entry=$!
status=0
fuzz context qav_fuzz_context "$seconds" 4096 "$here/context-seeds" || status=1
[ "$status" -ne 0 ] || fuzz fields qav_fuzz_fields "$seconds" 64 || status=1
wait "$entry" || status=1
[ "$status" -eq 0 ] || exit 1

total=0
for name in entry context fields; do
    runs=$(cat "$build/fuzz-$name.runs")
    total=$((total + ${runs:-0}))
done
echo "fuzz: every function: $(cat "$build/fuzz-entry.runs") executions in $((2 * seconds))s, no crash, no mismatch"
echo "fuzz: context decoder from random bytes: $(cat "$build/fuzz-context.runs") executions in ${seconds}s, no crash, no mismatch"
echo "fuzz: contexts changed field by field: $(cat "$build/fuzz-fields.runs") executions in ${seconds}s, no crash, no mismatch"
echo "fuzz: $total executions in all"
