#!/usr/bin/env python3
"""The Keccak rows of qav_bench as ratios to OpenSSL in the same run.

Runs qav_bench RUNS times (pinned with taskset when CORE is given) over
the rows of bench_keccak.cpp and prints, for each function, form and
message size, the best ratio of our throughput to OpenSSL's of the same
run and the spread of that ratio over the runs.

usage: keccak_ratios.py QAV_BENCH [RUNS=3] [CORE=4]
"""
import json
import subprocess
import sys
from collections import defaultdict

FUNCTIONS = ("sha3_256", "sha3_512", "shake128")


def run_once(bench, core):
    cmd = [bench, "--benchmark_filter=^(sha3_256|sha3_512|shake128)_", "--benchmark_format=json",
           "--benchmark_min_time=0.3"]
    if core is not None:
        cmd = ["taskset", "-c", str(core)] + cmd
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    rates = {}
    for b in json.loads(out)["benchmarks"]:
        if "bytes_per_second" in b:
            rates[b["name"]] = b["bytes_per_second"]
    return rates


def main():
    bench = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    core = sys.argv[3] if len(sys.argv) > 3 else "4"
    ratios = defaultdict(list)
    speed = defaultdict(list)
    for _ in range(runs):
        rates = run_once(bench, core)
        for name, r in rates.items():
            row, size = name.rsplit("/", 1)
            function = next(f for f in FUNCTIONS if row.startswith(f + "_"))
            form = row[len(function) + 1:]
            peer = rates.get(f"{function}_openssl/{size}")
            speed[(function, form, int(size))].append(r)
            if peer and form != "openssl":
                ratios[(function, form, int(size))].append(r / peer)
    print(f"{'function':10} {'form':16} {'bytes':>8} {'MB/s best':>10} {'ratio best':>10} {'ratio spread':>14}")
    for key in sorted(speed):
        function, form, size = key
        best = max(speed[key]) / 1e6
        if key in ratios:
            rs = ratios[key]
            print(f"{function:10} {form:16} {size:8} {best:10.1f} {max(rs):10.3f} {min(rs):6.3f}..{max(rs):.3f}")
        else:
            print(f"{function:10} {form:16} {size:8} {best:10.1f}")


if __name__ == "__main__":
    main()
