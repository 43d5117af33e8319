#!/usr/bin/env python3
"""Many messages, one thread: lanes against the one-message engine.

Runs qav_bench's lanes_ rows RUNS times (pinned as the caller pins it) and
prints, per algorithm, variant and message size, the driver's throughput,
the one-message engine's over the same messages in the same run, and the
ratio: the best of the runs and their spread. The raw rows (the block
function alone) are set against the 64 KiB one-message figure.

    taskset -c 3 bench/lanes_ratios.py build/bench/qav_bench [RUNS]
"""
import json
import subprocess
import sys

BENCH = sys.argv[1]
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 3


def run():
    out = subprocess.run([BENCH, "--benchmark_filter=^lanes_", "--benchmark_min_time=0.3",
                          "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    return {b["name"]: b["bytes_per_second"] for b in json.loads(out)["benchmarks"]}


runs = [run() for _ in range(RUNS)]
print("| algorithm | variant | message | lanes GB/s | one-message GB/s | ratio (best) | spread |")
print("|---|---|---|---:|---:|---:|---|")
for alg in ("md5", "sha1", "sha256"):
    rows = [n for n in runs[0] if n.startswith(f"lanes_{alg}_") and "_one/" not in n]
    for n in rows:
        raw = "_raw_" in n
        size = "65536" if raw else n.split("/")[1]
        one = f"lanes_{alg}_one/{size}"
        ratios = [r[n] / r[one] for r in runs]
        variant = n.split("/")[0][len(f"lanes_{alg}_"):]
        what = "block function alone" if raw else f"{int(size) // 1024} KiB"
        print(f"| {alg} | {variant} | {what} | {max(r[n] for r in runs) / 1e9:.2f} | "
              f"{max(r[one] for r in runs) / 1e9:.2f} | {max(ratios):.2f}x | {min(ratios):.2f}-{max(ratios):.2f} |")
