#!/bin/sh
# Fuzzes every entry function for a bounded time, starting from the
# committed seeds. A crash or a wrong answer fails the run and leaves the
# input in BUILD/artifacts for reproduction: BUILD/tests/fuzz/qav_fuzz FILE.
# Usage: run.sh BUILD SECONDS
set -eu
build=$1 seconds=$2
here=$(dirname "$0")
fuzzer=$build/tests/fuzz/qav_fuzz
mkdir -p "$build/artifacts"
total=0
# Every function of the table in one run, byte 0 choosing among them, for
# three times the given time.
corpus=$build/corpus-entry
mkdir -p "$corpus"
log=$build/fuzz-entry.log
if ! ASAN_OPTIONS=detect_leaks=1 "$fuzzer" -max_total_time="$((3 * seconds))" \
        -max_len=70000 -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
        "$corpus" "$here/seeds" >"$log" 2>&1; then
    tail -40 "$log"
    echo "fuzz: the entry functions FAILED; input left in $build/artifacts/"
    exit 1
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
echo "fuzz: every function: ${runs:-?} executions in $((3 * seconds))s, no crash, no mismatch"
total=$((total + ${runs:-0}))
# The context decoder, from contexts of every algorithm.
corpus=$build/corpus-context
mkdir -p "$corpus"
log=$build/fuzz-context.log
if ! ASAN_OPTIONS=detect_leaks=1 "$build/tests/fuzz/qav_fuzz_context" -max_total_time="$seconds" \
        -max_len=4096 -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
        "$corpus" "$here/context-seeds" >"$log" 2>&1; then
    tail -40 "$log"
    echo "fuzz: the context decoder FAILED; input left in $build/artifacts/"
    exit 1
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
echo "fuzz: context decoder: ${runs:-?} executions in ${seconds}s, no crash, no mismatch"
total=$((total + ${runs:-0}))
echo "fuzz: $total executions in all"
