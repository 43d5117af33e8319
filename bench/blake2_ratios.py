#!/usr/bin/env python3
"""The BLAKE2 rows of qav_bench, run RUNS times (pinned by the caller, e.g.
taskset -c 6): each row's throughput over libb2's and OpenSSL's in the same
run, the best ratio of the runs and their spread (best - worst).
Usage: blake2_ratios.py BUILD/bench/qav_bench [RUNS]"""
import json
import subprocess
import sys

bench = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
ratios = {}
for _ in range(runs):
    out = subprocess.run([bench, "--benchmark_filter=^b2_", "--benchmark_min_time=0.3", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    rows = {b["name"]: b["bytes_per_second"] for b in json.loads(out)["benchmarks"] if "bytes_per_second" in b}
    for name, bps in rows.items():
        row, size = name.rsplit("/", 1)
        engine = "blake2b" if row.startswith("b2_blake2b") else "blake2s"
        for peer in ("libb2", "openssl"):
            ratios.setdefault((row, size, peer), []).append((bps / rows[f"b2_{engine}_{peer}/{size}"], bps))
print(f"{'row':24} {'size':>8} {'MB/s':>8} {'/libb2':>8} {'spread':>7} {'/OpenSSL':>9} {'spread':>7}")
for (row, size, peer), r in sorted(ratios.items()):
    if peer != "libb2" or row.endswith(("_libb2", "_openssl")):
        continue
    o = ratios[(row, size, "openssl")]
    best = max(x[1] for x in r) / 1e6
    print(f"{row:24} {size:>8} {best:8.0f} {max(x[0] for x in r):8.3f} {max(x[0] for x in r) - min(x[0] for x in r):7.3f}"
          f" {max(x[0] for x in o):9.3f} {max(x[0] for x in o) - min(x[0] for x in o):7.3f}")
