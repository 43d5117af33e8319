#!/usr/bin/env python3
"""The CRC rows of qav_bench over several runs: each row's best throughput,
and its ratio to zlib_crc32 and libdeflate_crc32 (CRC32C's and CRC64NVME's
rows: to ISA-L's crc32_iscsi and crc64_ecma_refl) of the same run, best of
the runs with the spread (lowest to highest).

Usage: crc_ratios.py RUN.json [RUN.json...]   (qav_bench --benchmark_filter='^(crc_|zlib_|libdeflate_|isal_)'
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

def peers_of(name):
    """The peers of a row: ISA-L's for CRC32C and CRC64NVME, zlib and libdeflate otherwise."""
    if "crc32c" in name:
        return ("isal_crc32_iscsi",)
    if "crc64nvme" in name:
        return ("isal_crc64_ecma_refl",)
    return ("zlib_crc32", "libdeflate_crc32")


names = list(dict.fromkeys(name for name, _ in runs[0]))
sizes = sorted({size for _, size in runs[0]})
print(f"{'row':28} {'size':>8} {'GB/s best':>10}  ratios to the peers (best, spread)")
for name in names:
    for size in sizes:
        if (name, size) not in runs[0]:
            continue
        speed = [r[(name, size)] for r in runs]
        cols = []
        for peer in peers_of(name):
            if (peer, size) not in runs[0]:
                continue
            ratio = [r[(name, size)] / r[(peer, size)] for r in runs]
            cols.append(f"/ {peer} {max(ratio):.2f} ({min(ratio):.2f}-{max(ratio):.2f})")
        print(f"{name:28} {size:>8} {max(speed):10.2f}  {', '.join(cols)}")
