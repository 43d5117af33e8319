#!/usr/bin/env python3
"""Runs the benchmarks and writes doc/performance.md and doc/performance.png.

Every figure is the best of several interleaved repetitions, and every
ratio compares two figures taken in the same run.
"""
import json
import os
import platform
import subprocess
import sys
from datetime import datetime, timezone

BUILD, SRC = sys.argv[1], sys.argv[2]
BENCH = os.path.join(BUILD, "bench", "qav_bench")
DOC = os.path.join(SRC, "doc")
SIZES = [64, 1024, 16384, 1048576]
NO_SHAEXT = ":~0x20000000"  # OpenSSL without the SHA extensions


def run_bench(filt, env_extra=None, reps=25):
    env = dict(os.environ, **(env_extra or {}))
    out = subprocess.run(
        [BENCH, f"--benchmark_filter={filt}", "--benchmark_min_time=0.1",
         f"--benchmark_repetitions={reps}", "--benchmark_enable_random_interleaving=true",
         "--benchmark_format=json"],
        env=env, check=True, capture_output=True, text=True).stdout
    data = json.loads(out)
    best = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        best[b["run_name"]] = max(best.get(b["run_name"], 0.0), b["bytes_per_second"])
    return data["context"], best


def mbs(v):
    return f"{v / 1e6:,.0f}"


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def main():
    ctx, best = run_bench(".*")
    _, noshaext = run_bench("(sha1_portable|sha1_avx2|openssl_sha1)", {"OPENSSL_ia32cap": NO_SHAEXT})

    env = dict(os.environ, LD_LIBRARY_PATH=f"{BUILD}:{os.path.join(BUILD, 'bench')}")
    calls = {}
    out = subprocess.run(["regina", os.path.join(SRC, "bench", "rexx", "calls.rexx"), "200000", "7"],
                         env=env, check=True, capture_output=True, text=True).stdout
    for line in out.split("\n"):
        parts = line.split()
        if len(parts) == 3:
            calls[parts[0]] = (float(parts[1]), float(parts[2]))

    def ratio(ours, theirs, table=best):
        return table[ours] / table[theirs]

    checks = []  # (what, measured, target, ok)

    def check(what, value, target, above=True):
        checks.append((what, value, target, value >= target if above else value <= target))

    rows = []
    for digest, ours, theirs in (("MD5", "md5", "md5"), ("MD4", "md4", "md4"), ("SHA-1", "sha1", "sha1")):
        for n in SIZES:
            e, o, x = f"engine_{ours}/{n}", f"openssl_{theirs}/{n}", f"entry_{ours}/{n}"
            rows.append((digest, n, best[e], best[x], best[o], best[e] / best[o], best[x] / best[o]))
    for n in (16384, 1048576):
        check(f"MD5 engine, {n} B", ratio(f"engine_md5/{n}", f"openssl_md5/{n}"), 1.05)
        check(f"MD4 engine, {n} B", ratio(f"engine_md4/{n}", f"openssl_md4/{n}"), 1.10)
        check(f"SHA-1 engine, {n} B", ratio(f"engine_sha1/{n}", f"openssl_sha1/{n}"), 1.00)
        check(f"SHA-1 without SHA extensions (AVX2 schedule), {n} B",
              ratio(f"engine_sha1_avx2/{n}", f"openssl_sha1/{n}", noshaext), 0.95)
    for d in ("md5", "md4", "sha1"):
        check(f"{d.upper()} entry point, 64 B", ratio(f"entry_{d}/64", f"openssl_{d}/64"), 1.00)
    check("REXX call QAV_MD5('abc') / no-op", calls["QAV_MD5"][1], 1.60, above=False)
    check("REXX call QAV_MD4('abc') / no-op", calls["QAV_MD4"][1], 1.40, above=False)
    check("REXX call QAV_SHA('abc') / no-op", calls["QAV_SHA"][1], 1.40, above=False)

    # The chart: throughput against input size.
    dat = os.path.join(BUILD, "performance.dat")
    with open(dat, "w") as f:
        for n in SIZES:
            f.write(f"{n} " + " ".join(f"{best[f'{k}_{d}/{n}'] / 1e6:.1f}"
                                       for d in ("md5", "md4", "sha1") for k in ("entry", "openssl")) + "\n")
    png = os.path.join(DOC, "performance.png")
    script = f"""
set terminal pngcairo size 900,560 font ',10'
set output '{png}'
set title 'QAVFUNC throughput against OpenSSL 3 ({cpu_model()})'
set logscale x 2
set xlabel 'input size (bytes)'
set ylabel 'MB/s'
set key top left
set grid
set xtics ('64' 64, '1 KiB' 1024, '16 KiB' 16384, '1 MiB' 1048576)
plot '{dat}' u 1:2 w lp lw 2 pt 7 lc rgb '#1f77b4' t 'QAV\\_MD5', \\
     '' u 1:3 w lp lw 1 pt 6 dt 2 lc rgb '#1f77b4' t 'OpenSSL MD5', \\
     '' u 1:4 w lp lw 2 pt 7 lc rgb '#2ca02c' t 'QAV\\_MD4', \\
     '' u 1:5 w lp lw 1 pt 6 dt 2 lc rgb '#2ca02c' t 'OpenSSL MD4', \\
     '' u 1:6 w lp lw 2 pt 7 lc rgb '#d62728' t 'QAV\\_SHA', \\
     '' u 1:7 w lp lw 1 pt 6 dt 2 lc rgb '#d62728' t 'OpenSSL SHA-1'
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)

    sha = ctx.get("qav_sha1_variant", "unknown")
    lines = [
        "# Performance",
        "",
        "Written by `make bench`; do not edit. Every figure is the best of 25",
        "interleaved repetitions, and every ratio compares two figures of the same",
        "run. \"Ours\" is the engine called directly; \"entry\" is the exported",
        "function called as a host calls it (an `RXSTRING` argument, a 256-byte",
        "result buffer), digest text included. OpenSSL is OpenSSL 3's one-shot",
        "`MD5()`, `MD4()` and `SHA1()` on the same buffers.",
        "",
        f"- Run: {datetime.now(timezone.utc).strftime('%Y-%m-%d %H:%M UTC')}",
        f"- CPU: {cpu_model()}, {ctx.get('num_cpus', '?')} CPUs",
        f"- SHA-1 variant in use: {sha}",
        f"- Compiler: g++, `-O2`, link-time optimisation",
        "",
        "![throughput against input size](performance.png)",
        "",
        "## Targets",
        "",
        "| what | measured | target | |",
        "|---|---|---|---|",
    ]
    for what, value, target, ok in checks:
        op = "≥" if "REXX" not in what else "≤"
        lines.append(f"| {what} | {value:.3f} | {op} {target:.2f} | {'met' if ok else '**missed**'} |")
    lines += [
        "",
        "## Throughput (MB/s)",
        "",
        "| digest | size | ours | entry | OpenSSL | ours / OpenSSL | entry / OpenSSL |",
        "|---|---|---|---|---|---|---|",
    ]
    for digest, n, e, x, o, r1, r2 in rows:
        lines.append(f"| {digest} | {n} | {mbs(e)} | {mbs(x)} | {mbs(o)} | {r1:.3f} | {r2:.3f} |")
    lines += [
        "",
        "## SHA-1 without the SHA extensions (MB/s)",
        "",
        f"OpenSSL run with `OPENSSL_ia32cap=\"{NO_SHAEXT}\"`, which turns off its SHA",
        "extension code; ours are the variants a CPU without them runs.",
        "",
        "| size | AVX2 schedule | portable C++ | OpenSSL | AVX2 / OpenSSL | portable / OpenSSL |",
        "|---|---|---|---|---|---|",
    ]
    for n in SIZES:
        a, p, o = noshaext[f"engine_sha1_avx2/{n}"], noshaext[f"engine_sha1_portable/{n}"], noshaext[f"openssl_sha1/{n}"]
        lines.append(f"| {n} | {mbs(a)} | {mbs(p)} | {mbs(o)} | {a / o:.3f} | {p / o:.3f} |")
    lines += [
        "",
        "## One call from REXX",
        "",
        "`x = f('abc')` in a loop of 200,000 under `regina`, best of 7 interleaved",
        "rounds, against a no-op external function that hands back 32 characters.",
        "",
        "| function | ns per call | ratio to the no-op |",
        "|---|---|---|",
    ]
    for name in ("NoOp", "QAV_MD5", "QAV_MD4", "QAV_SHA"):
        ns, r = calls[name]
        lines.append(f"| {name} | {ns:.0f} | {r:.3f} |")
    with open(os.path.join(DOC, "performance.md"), "w") as f:
        f.write("\n".join(lines) + "\n")
    for what, value, target, ok in checks:
        print(f"{'met   ' if ok else 'MISSED'} {what}: {value:.3f} (target {target:.2f})")
    print(f"wrote {os.path.join(DOC, 'performance.md')} and {png}")


if __name__ == "__main__":
    main()
