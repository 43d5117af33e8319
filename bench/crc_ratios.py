#!/usr/bin/env python3
"""The CRC rows of qav_bench over several runs: each row's best throughput,
and its ratio to zlib_crc32 and libdeflate_crc32 of the same run, best of
the runs with the spread (lowest to highest).

Usage: crc_ratios.py RUN.json [RUN.json...]   (qav_bench --benchmark_filter='^(crc_|zlib_|libdeflate_)'
                                               --benchmark_format=json)
"""
import collections
import json
import sys

runs = []
for path in sys.argv[1:]:
    with open(path) as f:
        rows = {}
        for b in json.load(f)["benchmarks"]:
            name, size = b["run_name"].rsplit("/", 1)
            rows[(name, int(size))] = b["bytes_per_second"] / 1e9
        runs.append(rows)

names = list(dict.fromkeys(name for name, _ in runs[0]))
sizes = sorted({size for _, size in runs[0]})
print(f"{'row':24} {'size':>8} {'GB/s best':>10} {'/ zlib (best, spread)':>26} {'/ libdeflate (best, spread)':>30}")
for name in names:
    for size in sizes:
        if (name, size) not in runs[0]:
            continue
        speed = [r[(name, size)] for r in runs]
        cols = []
        for peer in ("zlib_crc32", "libdeflate_crc32"):
            ratio = [r[(name, size)] / r[(peer, size)] for r in runs]
            cols.append(f"{max(ratio):7.2f} ({min(ratio):.2f}-{max(ratio):.2f})")
        print(f"{name:24} {size:>8} {max(speed):10.2f} {cols[0]:>26} {cols[1]:>30}")
