#!/usr/bin/env python3
"""Runs the benchmarks and writes doc/performance.md, doc/performance.png
and doc/scaling.png.

QAV_BENCH_ONLY=one_cpu,scaling (either or both) runs only those sections
and writes build/performance-partial.md and build/scaling.png, leaving
doc/ alone.

Every figure is the best of several interleaved repetitions, and every
ratio compares two figures taken in the same run.
"""
import json
import os
import platform
import shutil
import subprocess
import sys
from datetime import datetime, timezone

BUILD, SRC = sys.argv[1], sys.argv[2]
BENCH = os.path.join(BUILD, "bench", "qav_bench")
DOC = os.path.join(SRC, "doc")
SIZES = [64, 1024, 16384, 1048576]
NO_SHAEXT = ":~0x20000000"  # OpenSSL without the SHA extensions


REPS = int(os.environ.get("QAV_BENCH_REPS", "15"))
B3_MID = (1, 16, 256)  # MiB: the BLAKE3 files between the engine's rows and the 1 GiB file


def listing():
    """What qav_bench registered: every algorithm (its row key, name, CPU
    variant in use, OpenSSL peer and entry function) and every variant of
    every engine, from the package's own lists."""
    out = subprocess.run([BENCH, "--qav_algorithms"], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


# The repetitions are shared among this many processes, each started from
# its own copy of qav_bench and of every library it loads (OpenSSL's and
# libc's among them), made just before it runs. On the machine these
# reports were made on, the same bytes ran at different speeds from
# different copies of one file: QAV_SHA512 of 64 bytes took 121.9 and
# 127.2 ns from two of 60 copies of qav_bench and about 114 ns from the
# others, and from one more copy the SHA-512 family's engines took 1.4 to
# 1.5 times as long at 64 bytes. Dropping a slow copy's pages from the
# page cache made it as fast as the others. Fresh copies for every
# process keep one copy's place in memory from deciding a row for the
# whole run, on both sides of each ratio.
PROCESSES = int(os.environ.get("QAV_BENCH_PROCESSES", "3"))


def process_count(reps):
    """How many processes share `reps` repetitions: each runs one at least."""
    return max(1, min(PROCESSES, reps))


def fresh_copies(where):
    """qav_bench and the libraries it loads, copied into `where`: the
    command to run and the environment's LD_LIBRARY_PATH."""
    os.makedirs(where, exist_ok=True)
    out = subprocess.run(["ldd", BENCH], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        # "libcrypto.so.3 => /lib/.../libcrypto.so.3 (0x...)"; the loader
        # and the vDSO have no "=>" and stay as they are.
        parts = line.split()
        if len(parts) >= 3 and parts[1] == "=>" and parts[2].startswith("/"):
            shutil.copyfile(parts[2], os.path.join(where, parts[0]))
    bench = os.path.join(where, "qav_bench")
    shutil.copyfile(BENCH, bench)
    os.chmod(bench, 0o755)
    return bench, where


def run_bench(filt, env_extra=None, reps=REPS, cpus=None):
    """The best figure of each row over `reps` interleaved repetitions,
    shared among up to PROCESSES processes, each from fresh copies; on the
    CPUs `cpus` (a taskset list) where given."""
    best = {}
    context = None
    processes = process_count(reps)
    for k in range(processes):
        share = reps // processes + (k < reps % processes)
        where = os.path.join(BUILD, "bench-copies", str(k))
        bench, libs = fresh_copies(where)
        env = dict(os.environ, **(env_extra or {}))
        env["LD_LIBRARY_PATH"] = libs
        try:
            out = subprocess.run(
                (["taskset", "-c", cpus] if cpus else []) + [bench, f"--benchmark_filter={filt}", "--benchmark_min_time=0.1",
                 f"--benchmark_repetitions={share}", "--benchmark_enable_random_interleaving=true",
                 "--benchmark_format=json"],
                env=env, check=True, capture_output=True, text=True).stdout
        finally:
            shutil.rmtree(where, ignore_errors=True)
        data = json.loads(out)
        context = context or data["context"]
        merge_best(best, data)
    return context, best


def merge_best(best, data):
    """Each row's best figure of one process's repetitions, into `best`."""
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b["run_name"].split("/")[0]
        if "latency" in b:
            # Chains of dependent instructions: the clock in Hz and the
            # instruction's latency in cycles, the best of the repetitions.
            best[name + ":clock"] = max(best.get(name + ":clock", 0.0), b["clock"])
            best[name + ":latency"] = min(best.get(name + ":latency", 1e9), b["latency"])
            continue
        if "cycles" in b:
            best[name] = min(best.get(name, 1e9), b["cycles"])
            continue
        if "bytes_per_second" not in b:
            continue
        name = b["run_name"].removesuffix("/real_time")
        best[name] = max(best.get(name, 0.0), b["bytes_per_second"])


def file_bench_input():
    """A 1 GiB file in the build tree, read once so the page cache holds it."""
    path = os.path.join(BUILD, "bench-1g.bin")
    if not os.path.exists(path) or os.path.getsize(path) != 1 << 30:
        with open(path, "wb") as f:
            block = os.urandom(1 << 20)
            for i in range(1024):
                f.write(bytes([i & 255]) + block[1:])
    subprocess.run(["cat", path], stdout=subprocess.DEVNULL, check=True)
    return path


def sized_input(mib):
    """A file of `mib` MiB of random bytes in the build tree, read once so
    the page cache holds it."""
    path = os.path.join(BUILD, f"bench-{mib}m.bin")
    if not os.path.exists(path) or os.path.getsize(path) != mib << 20:
        with open(path, "wb") as f:
            for _ in range(mib):
                f.write(os.urandom(1 << 20))
    subprocess.run(["cat", path], stdout=subprocess.DEVNULL, check=True)
    return path


def hyperfine_results(commands, runs=3, prepare=None, shell=True):
    """hyperfine's results of whole commands, timed side by side: each its
    median wall seconds ("median") and mean user and system seconds;
    `prepare` runs before each timing; without `shell`, each command is
    split into words and started directly (no shell's start-up in it)."""
    out = os.path.join(BUILD, "hyperfine.json")
    # -i: md5sum -c exits 1 when a listed file has changed since it was installed.
    extra = ["--prepare", prepare] if prepare else ["--warmup", "1" if shell else "20"]
    if not shell:
        extra.append("-N")
    subprocess.run(["hyperfine", "-i", *extra, "--runs", str(runs), "--export-json", out, *commands],
                   check=True, capture_output=True, text=True, env=qavsum_env())
    with open(out) as f:
        return json.load(f)["results"]


def hyperfine(commands, runs=3, prepare=None, shell=True):
    """Wall-clock medians of whole commands, timed side by side by hyperfine."""
    return [r["median"] for r in hyperfine_results(commands, runs, prepare, shell)]


def many_files(name, count, size):
    """`count` files of `size` random bytes in the build tree (f0, f1, ...),
    read once so the page cache holds them, and the list of their names.
    A size of None: 2 to 6 bytes, by the file's number."""
    d = os.path.join(BUILD, name)
    os.makedirs(d, exist_ok=True)
    names = [f"f{i}" for i in range(count)]
    for i, n in enumerate(names):
        p = os.path.join(d, n)
        want = size if size is not None else 2 + i % 5
        if not os.path.exists(p) or os.path.getsize(p) != want:
            with open(p, "wb") as f:
                f.write(os.urandom(want))
    listing = os.path.join(BUILD, name + ".list")
    with open(listing, "w") as f:
        f.write("\n".join(names) + "\n")
    # Written back before the timing: the kernel's flushing of a fresh
    # gigabyte would take cores from the commands that use them all.
    os.sync()
    subprocess.run(f"cd {d} && cat $(cat {listing}) > /dev/null", shell=True, check=True)
    return d, listing


# The tools the many-files rows set qavsum against, by qavsum's -a name.
MANY_TOOLS = {"md5": "md5sum", "sha1": "sha1sum", "sha256": "sha256sum", "blake2b": "b2sum"}


def many_files_bench(qavsum, oorexx):
    """qavsum over many files against the coreutils tools, serial and
    under xargs -P(nproc), and qavsum -c against md5sum -c: median wall
    seconds of each command, the same files in one run."""
    cpus = len(os.sched_getaffinity(0))
    wall = {}
    for label, count, size in (("1000 files of 1 MiB", 1000, 1 << 20), ("20,000 files of 4 KiB", 20000, 4096)):
        d, listing = many_files(f"many-{count}", count, size)
        # The small files in runs of 1,400 names a process, as the goal's peer.
        per = max(1, count // cpus) if count < 20000 else 1400
        for alg, tool in MANY_TOOLS.items():
            cmds = [f"cd {d} && {qavsum} -a {alg} $(cat {listing}) > /dev/null",
                    f"cd {d} && {tool} $(cat {listing}) > /dev/null",
                    f"cd {d} && xargs -a {listing} -P{cpus} -n{per} {tool} > /dev/null"]
            wall[(label, alg)] = hyperfine(cmds, runs=5)
        if count == 20000:
            sums = os.path.join(BUILD, "many-20000.md5")
            subprocess.run(f"cd {d} && md5sum $(cat {listing}) > {sums}", shell=True, check=True)
            cmds = [f"cd {d} && {qavsum} -c {sums} > /dev/null", f"cd {d} && md5sum -c {sums} > /dev/null"]
            if oorexx:
                cmds.append(f"cd {d} && {oorexx} {qavsum} -c {sums} > /dev/null")
            wall["check"] = hyperfine(cmds, runs=7)
    # qavsum -c over 20,000 files of 2 to 6 bytes, where the cost of a
    # file and of a line is all there is.
    d, listing = many_files("tiny-20000", 20000, None)
    sums = os.path.join(BUILD, "tiny-20000.md5")
    subprocess.run(f"cd {d} && md5sum $(cat {listing}) > {sums}", shell=True, check=True)
    wall["check_tiny"] = hyperfine([f"cd {d} && {qavsum} -c {sums} > /dev/null",
                                    f"cd {d} && md5sum -c {sums} > /dev/null"], runs=7)
    # One CPU and QAV_THREADS=1: the caller's thread alone fills the lanes,
    # against md5sum and openssl over the same files on the same CPU.
    d, listing = many_files("many-1000", 1000, 1 << 20)
    one = f"taskset -c {min(os.sched_getaffinity(0))}"
    wall["one_cpu"] = hyperfine([f"cd {d} && QAV_THREADS=1 {one} {qavsum} -a md5 $(cat {listing}) > /dev/null",
                                 f"cd {d} && {one} md5sum $(cat {listing}) > /dev/null",
                                 f"cd {d} && QAV_THREADS=1 {one} {qavsum} -a sha256 $(cat {listing}) > /dev/null",
                                 f"cd {d} && {one} openssl dgst -sha256 $(cat {listing}) > /dev/null"], runs=5)
    # From the disk: the page cache dropped before each run, where this
    # process may (root), to show the workers keeping the disk busy.
    drop = "sync; echo 1 > /proc/sys/vm/drop_caches"
    if subprocess.run(drop, shell=True, capture_output=True).returncode == 0:
        d, listing = many_files("many-1000", 1000, 1 << 20)
        per = max(1, 1000 // cpus)
        wall["cold"] = hyperfine([f"cd {d} && {qavsum} -a md5 $(cat {listing}) > /dev/null",
                                  f"cd {d} && xargs -a {listing} -P{cpus} -n{per} md5sum > /dev/null",
                                  f"cd {d} && md5sum $(cat {listing}) > /dev/null"], runs=3, prepare=drop)
    return cpus, wall


def cpu_list(cpus):
    """A taskset list of CPU numbers."""
    return ",".join(str(c) for c in cpus)


# One CPU, one large file: qavsum against the peers of each digest, by
# qavsum's -a name: (name, the peers' commands and names).
ONE_CPU_FILES = (("md5", "MD5", (("openssl dgst -md5", "openssl dgst -md5"), ("md5sum", "md5sum"))),
                 ("sha256", "SHA-256", (("openssl dgst -sha256", "openssl dgst -sha256"),)),
                 ("blake2b", "BLAKE2b", (("b2sum", "b2sum"), ("openssl dgst -blake2b512", "openssl dgst -blake2b512"))))
# The same digests' rows in qav_bench.
ONE_CPU_ROWS = {"md5": "md5", "sha256": "sha256", "blake2b": "blake2b512"}


def one_cpu_bench(qavsum, bigfile):
    """The cached 1 GiB file on one CPU: qavsum against openssl dgst, md5sum
    and b2sum (median wall seconds of 5 by hyperfine), the file reader
    (qav::digest_file) against the same bytes mapped and digested in the
    same pieces (best of 3), and one core's read() of the file alone."""
    cpu = str(min(os.sched_getaffinity(0)))
    rows = "|".join(ONE_CPU_ROWS.values())
    _, reader = run_bench(f"^(file|mapped)_({rows})/real_time$", {"QAV_BENCH_FILE": bigfile}, reps=3, cpus=cpu)
    cmds, where = [], {}
    for alg, _, peers in ONE_CPU_FILES:
        where[alg] = len(cmds)
        cmds.append(f"{qavsum} -a {alg} {bigfile}")
        cmds += [f"{p} {bigfile}" for p, _ in peers]
    where["read"] = len(cmds)
    cmds.append(f"{os.path.join(BUILD, 'bench', 'qav_cksum_file')} {bigfile} none")
    wall = hyperfine([f"taskset -c {cpu} {c}" for c in cmds], runs=5, shell=False)
    out = {"cpu": cpu, "reader": reader, "read": wall[where["read"]]}
    for alg, _, peers in ONE_CPU_FILES:
        out[alg] = wall[where[alg]:where[alg] + 1 + len(peers)]
    return out


def one_cpu_checks(one, check):
    for alg, what, peers in ONE_CPU_FILES:
        q, theirs = one[alg][0], one[alg][1:]
        best = min(range(len(peers)), key=lambda i: theirs[i])
        check(f"qavsum -a {alg}, 1 GiB file, one CPU: {peers[best][1]}'s time / qavsum's (the fastest of "
              f"{', '.join(p[1] for p in peers)})", theirs[best] / q, 1.0)


def one_cpu_lines(one):
    lines = ["", "### One CPU, one large file", "",
             f"The cached 1 GiB file on one CPU (`taskset -c {one['cpu']}`: no read-ahead thread, which would",
             "only take turns with the caller on it), median wall seconds of 5 by hyperfine:", "",
             "| digest | qavsum s | peer | peer s | peer / qavsum |", "|---|---|---|---|---|"]
    for alg, what, peers in ONE_CPU_FILES:
        for i, (_, pname) in enumerate(peers):
            q, t = one[alg][0], one[alg][1 + i]
            lines.append(f"| {what} | {q:.3f} | `{pname}` | {t:.3f} | {t / q:.3f} |")
    lines += ["", "The file reader's own cost on that CPU: `qav::digest_file` (as `QAVFileDigest`",
              "reads, 128 KiB `read()`s into one buffer) against the same algorithm's row over",
              "the same bytes mapped (`MAP_POPULATE`, before the timing) in the same pieces,",
              "best of 3; and the reads alone (`read()` of the file into one buffer, no digest):", "",
              "| digest | mapped MB/s | read MB/s | read / mapped |", "|---|---|---|---|"]
    r = one["reader"]
    for alg, what, _ in ONE_CPU_FILES:
        k = ONE_CPU_ROWS[alg]
        m, f = r.get(f"mapped_{k}"), r.get(f"file_{k}")
        if m and f:
            lines.append(f"| {what} | {mbs(m)} | {mbs(f)} | {f / m:.3f} |")
    lines += ["", f"The reads alone took {one['read']:.3f} s for the GiB ({(1 << 30) / one['read'] / 1e9:.1f} GB/s), "
              "less than that in the digests above, where the copy lands in a buffer the digest then",
              "reads from its core's cache. Mapping the file would save the copy, but a file cut",
              "short while mapped ends the whole process with SIGBUS, where `read()` only ends it",
              "early; and in a trial on 2027-01-04 (SHA-256 of the GiB on one CPU) reads of 64 KiB",
              "to 512 KiB took the same time within 2 %. The reader stays as it is."]
    return lines


def scaling_points():
    """The CPUs of this process and the counts to run on: 1, 2, 4, 8 and all."""
    cpus = sorted(os.sched_getaffinity(0))
    return cpus, sorted({k for k in (1, 2, 4, 8) if k < len(cpus)} | {len(cpus)})


SCALE_SIZES = (1, 16, 256, 1024)  # MiB
# One file, qavsum against the fastest peer of each: (-a name, name, peer).
SCALE_FILES = (("md5", "MD5", "md5sum"), ("sha256", "SHA-256", "openssl dgst -sha256"), ("blake3", "BLAKE3", "b3sum"))
# Many files, qavsum against its peer under xargs -P on the same CPUs.
SCALE_MANY = (("md5", "MD5", "md5sum"), ("sha256", "SHA-256", "openssl dgst -sha256"))


def size_file(bigfile, mib):
    """A cached file of `mib` MiB: the 1 GiB file itself, or one of its own."""
    return bigfile if mib == 1024 else sized_input(mib)


def scaling_bench(qavsum, bigfile):
    """qavsum over the 1,000 files of 1 MiB on 1, 2, 4, 8 and all the CPUs
    (taskset; qavsum takes a thread a CPU), against its peers under
    xargs -P on the same CPUs, with the floors of what limits it: one call
    of QAVDigestFiles over the same names, the reads alone (cat under
    xargs -P), and qavsum over 1,000 empty files; and one file of 1 MiB to
    1 GiB on all the CPUs against the peers."""
    cpus, points = scaling_points()
    d, listing = many_files("many-1000", 1000, 1 << 20)
    e, elisting = many_files("empty-1000", 1000, 0)
    files_rexx = os.path.join(SRC, "bench", "rexx", "files.rexx")
    many = {}
    for k in points:
        ts = f"taskset -c {cpu_list(cpus[:k])}"
        per = -(-1000 // k)
        cmds = []
        for alg, _, peer in SCALE_MANY:
            cmds += [f"cd {d} && {ts} {qavsum} -a {alg} $(cat {listing}) > /dev/null",
                     f"cd {d} && {ts} xargs -a {listing} -P{k} -n{per} {peer} > /dev/null"]
        cmds += [f"cd {d} && {ts} regina {files_rexx} {listing} MD5",
                 f"cd {d} && {ts} xargs -a {listing} -P{k} -n{per} cat > /dev/null",
                 f"cd {e} && {ts} {qavsum} -a md5 $(cat {elisting}) > /dev/null"]
        many[k] = hyperfine_results(cmds, runs=5 if k > 1 else 3)
    one = {}
    for mib in SCALE_SIZES:
        path = size_file(bigfile, mib)
        cmds = []
        for alg, _, peer in SCALE_FILES:
            cmds += [f"{qavsum} -a {alg} {path}", f"{peer} {path}"]
        runs = {1: 20, 16: 10, 256: 5, 1024: 3}[mib]
        wall = hyperfine(cmds, runs=runs, shell=False)
        for i, (alg, _, _) in enumerate(SCALE_FILES):
            one[(alg, mib)] = (wall[2 * i], wall[2 * i + 1])
    return {"cpus": cpus, "points": points, "many": many, "one": one}


def scaling_plot(sc, png):
    """Two panels: the many files' wall time against the CPUs, and one
    file's throughput against its size."""
    dat = os.path.join(BUILD, "scaling-many.dat")
    with open(dat, "w") as f:
        for k in sc["points"]:
            r = sc["many"][k]
            f.write(f"{k} " + " ".join(f"{r[i]['median']:.4f}" for i in range(2 * len(SCALE_MANY))) + "\n")
    dat1 = os.path.join(BUILD, "scaling-one.dat")
    with open(dat1, "w") as f:
        for mib in SCALE_SIZES:
            f.write(f"{mib} " + " ".join(f"{(mib << 20) / sc['one'][(a, mib)][i] / 1e6:.1f}"
                                         for a, _, _ in SCALE_FILES for i in (0, 1)) + "\n")
    colours = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd"]
    left, right = [], []
    for i, (alg, what, peer) in enumerate(SCALE_MANY):
        c = colours[i]
        left.append(f"'{dat}' u 1:{2 * i + 2} w lp lw 2 pt 7 lc rgb '{c}' t 'qavsum -a {alg}'")
        left.append(f"'{dat}' u 1:{2 * i + 3} w lp lw 1 pt 6 dt 2 lc rgb '{c}' t 'xargs -P {peer}'")
    for i, (alg, what, peer) in enumerate(SCALE_FILES):
        c = colours[i]
        right.append(f"'{dat1}' u 1:{2 * i + 2} w lp lw 2 pt 7 lc rgb '{c}' t 'qavsum -a {alg}'")
        right.append(f"'{dat1}' u 1:{2 * i + 3} w lp lw 1 pt 6 dt 2 lc rgb '{c}' t '{peer}'")
    n = len(sc["cpus"])
    xt = ", ".join(f"'{k}' {k}" for k in sc["points"])
    script = f"""
set terminal pngcairo size 1200,520 font ',10'
set output '{png}'
set multiplot layout 1,2 title 'QAVFUNC qavsum against its peers ({cpu_model()})'
set grid
set key top right
set logscale xy 2
set xtics ({xt})
set xlabel 'CPUs (taskset)'
set ylabel 'wall seconds (log)'
set title '1,000 files of 1 MiB, cached'
plot {', '.join(left)}
set logscale xy 2
set key bottom right
set xtics ('1 MiB' 1, '16 MiB' 16, '256 MiB' 256, '1 GiB' 1024)
set xlabel 'file size'
set ylabel 'MB/s, whole command (log)'
set title 'one cached file, {n} CPUs'
plot {', '.join(right)}
unset multiplot
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)


def scaling_lines(sc, png_name):
    cpus, points, many = sc["cpus"], sc["points"], sc["many"]
    n = len(cpus)
    counts = ", ".join(str(k) for k in points[:-1]) + (" and " if len(points) > 1 else "") + f"all {n}"
    lines = ["", "## Scaling", "",
             f"![qavsum against its peers on 1 to {n} CPUs and on one file of 1 MiB to 1 GiB]({png_name})", "",
             f"The 1,000 files of 1 MiB (cached) on the first {counts} of this run's",
             f"CPUs ({cpu_list(cpus)}), each point under `taskset -c` (qavsum takes a thread a CPU), against",
             "the peer under `xargs -P` on the same CPUs; median wall seconds of 5 (3 on one CPU)",
             "by hyperfine, and qavsum's CPU seconds (user and system):", "",
             "| CPUs | " + " | ".join(f"qavsum -a {a} s | CPU s | `xargs -P {p}` s | peer / qavsum"
                                     for a, _, p in SCALE_MANY) + " |",
             "|---|" + "---|---|---|---|" * len(SCALE_MANY)]
    for k in points:
        r = many[k]
        cells = []
        for i in range(len(SCALE_MANY)):
            q, t = r[2 * i], r[2 * i + 1]
            cells.append(f"{q['median']:.3f} | {q['user'] + q['system']:.3f} | {t['median']:.3f} | "
                         f"{t['median'] / q['median']:.2f}")
        lines.append(f"| {k} | " + " | ".join(cells) + " |")
    j = 2 * len(SCALE_MANY)
    lines += ["", "Past 8 CPUs the many files had stopped gaining (0.046 s on 8 CPUs, 0.051 s on 13,",
              "timed side by side; `make bench` at 663184a: 0.052 s on 13). What held them was",
              "qavsum's: it read its names in batches that doubled from 8 to 1,024, seven calls of `QAVDigestFiles` for",
              "1,000 files (`strace -f` showed them one after another, each starting its workers",
              "anew), each ending with its slowest file while the other cores idled and the",
              "lanes ran part empty. qavsum now takes a first batch of 8, so that output begins",
              "at once, then 1,024 at a time. Measured on 2027-01-04 on 10 CPUs of this machine",
              "(`taskset -c 5-14`, `QAV_THREADS` 1 to 10, hyperfine, median of 10), qavsum -a md5",
              "over the 1,000 files, the doubling batches / the batches now / one call of",
              "`QAVDigestFiles`: 1 thread 0.154 / 0.151 / 0.148 s; 2: 0.091 / 0.084 / 0.080;",
              "4: 0.055 / 0.050 / 0.044; 8: 0.043 / 0.033 / 0.027; 10: 0.043 / 0.034 / 0.027,",
              "with qavsum's CPU time at 10 threads 0.219 s before and 0.178 s after. What is",
              "left is not a lock: `perf record` of the one call on 10 threads puts 46 % of the",
              "samples in the MD5 lanes and 28 % in the kernel's copy out of the page cache",
              "(`_copy_to_iter`), and nothing of the futex among the top. On 10 CPUs the reads",
              "alone (`cat` under `xargs -P10`) took 0.015 s, about half the one call's 0.027, and",
              "qavsum over 1,000 empty files (its start-up and the REXX side of the names and",
              "lines) 0.009 s on 1 thread and 0.012 s on 8, a third of its 0.034: the digesting and the copy, spread over the",
              "cores, and the interpreter's share, which the table below follows in this run.",
              "The first batch of 8 still costs its call: on 6 CPUs (`taskset -c 9-14`, median of 15,",
              "twice) 0.044 and 0.042 s against 0.040 and 0.038 s with a first batch of 1,024, and",
              "0.038 and 0.037 s for the one call; it stays, so that the first lines of a run over",
              "large files come at once.",
              "", "What limits the many files as the CPUs grow: qavsum -a md5 beside one call of",
              "`QAVDigestFiles` over the same 1,000 names from a REXX program (`bench/rexx/files.rexx`;",
              "no output), the reads alone (`cat` of the files under `xargs -P`, to `/dev/null`), and",
              "qavsum over 1,000 empty files (its start-up and the REXX side of the names and lines),",
              "each on the same CPUs, median of the same runs:", "",
              "| CPUs | qavsum s | one QAVDigestFiles s | reads alone s | qavsum, empty files s |",
              "|---|---|---|---|---|"]
    for k in points:
        r = many[k]
        lines.append(f"| {k} | {r[0]['median']:.3f} | {r[j]['median']:.3f} | {r[j + 1]['median']:.3f} | "
                     f"{r[j + 2]['median']:.3f} |")
    lines += ["", f"One cached file on all {n} CPUs, qavsum against the peer, median wall seconds",
              "(20 runs at 1 MiB, 10 at 16 MiB, 5 at 256 MiB, 3 at 1 GiB) by hyperfine, each",
              "command started without a shell:", "",
              "| size | " + " | ".join(f"{w} qavsum s | `{p}` s | peer / qavsum" for _, w, p in SCALE_FILES) + " |",
              "|---|" + "---|---|---|" * len(SCALE_FILES)]
    for mib in SCALE_SIZES:
        size = "1 GiB" if mib == 1024 else f"{mib} MiB"
        cells = []
        for a, _, _ in SCALE_FILES:
            q, t = sc["one"][(a, mib)]
            cells.append(f"{q:.4f} | {t:.4f} | {t / q:.2f}")
        lines.append(f"| {size} | " + " | ".join(cells) + " |")
    return lines


def partial(sections):
    """Only the sections named in QAV_BENCH_ONLY, into the build tree
    (performance-partial.md and scaling.png there), leaving doc/ alone."""
    qavsum = os.path.join(SRC, "cmd", "qavsum.rexx")
    bigfile = file_bench_input()
    lines, checks = ["# Performance (partial run: " + ", ".join(sorted(sections)) + ")"], []

    def check(what, value, target, above=True):
        checks.append((what, value, target, value >= target if above else value <= target))

    if "one_cpu" in sections:
        one = one_cpu_bench(qavsum, bigfile)
        one_cpu_checks(one, check)
        lines += one_cpu_lines(one)
    if "scaling" in sections:
        sc = scaling_bench(qavsum, bigfile)
        png = os.path.join(BUILD, "scaling.png")
        scaling_plot(sc, png)
        lines += scaling_lines(sc, png)
    out = os.path.join(BUILD, "performance-partial.md")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    for what, value, target, ok in checks:
        print(f"{'met   ' if ok else 'MISSED'} {what}: {value:.3f} (target {target:.2f})")
    print(f"wrote {out}")


def qavsum_env():
    return dict(os.environ, LD_LIBRARY_PATH=BUILD)


def peak_rss_mib(command):
    """Peak resident set of a command, from GNU time."""
    r = subprocess.run(["/usr/bin/time", "-f", "%M", "sh", "-c", command + " > /dev/null"],
                       check=True, capture_output=True, text=True, env=qavsum_env())
    return int(r.stderr.strip().split("\n")[-1]) / 1024


def mbs(v):
    return f"{v / 1e6:,.0f}"


def cpuinfo():
    """The first CPU's fields from /proc/cpuinfo."""
    info = {}
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if not line.strip():
                    break
                k, _, v = line.partition(":")
                info[k.strip()] = v.strip()
    except OSError:
        pass
    return info


def cpu_model():
    return cpuinfo().get("model name") or platform.processor() or "unknown"


def cpu_line():
    i = cpuinfo()
    return f"{cpu_model()} (family {i.get('cpu family', '?')}, model {i.get('model', '?')})"


def compiler_line():
    """The compiler and the flags of the build being measured, from its CMake cache."""
    cache = {}
    with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
        for line in f:
            k, sep, v = line.rstrip("\n").partition("=")
            if sep and ":" in k:
                cache[k.split(":")[0]] = v
    kind = cache.get("CMAKE_BUILD_TYPE", "")
    flags = " ".join(x for x in (cache.get("CMAKE_CXX_FLAGS", ""), cache.get(f"CMAKE_CXX_FLAGS_{kind.upper()}", ""))
                     if x)
    version = subprocess.run([cache.get("CMAKE_CXX_COMPILER", "c++"), "--version"], capture_output=True,
                             text=True).stdout.split("\n")[0]
    lto = ", link-time optimisation" if cache.get("QAV_LTO", "ON") == "ON" else ""
    return f"{version}, {kind} build, `{flags}`{lto}"


SECTIONS = {"one_cpu", "scaling"}


def main():
    only = {x for x in os.environ.get("QAV_BENCH_ONLY", "").split(",") if x}
    if only - SECTIONS:
        sys.exit(f"QAV_BENCH_ONLY: no section {', '.join(sorted(only - SECTIONS))} (there are {', '.join(sorted(SECTIONS))})")
    if only:
        partial(only)
        return
    info = listing()
    algs = info["algorithms"]
    keys = [a["key"] for a in algs]
    name = {a["key"]: a["name"] for a in algs}
    # Algorithms with an entry function of their own, and the variants
    # behind the one each engine runs.
    own = [a["key"] for a in algs if not a["entry"].startswith("QAVDigest")]
    others = [v for v in info["variants"] if v["runs"] and not v["chosen"]]

    # The engines as dispatched, their peers, the entry functions, the
    # chains at the sizes their targets use and the cycle counts. A variant
    # in use is measured as its algorithm's engine row, so the variant rows
    # are not run twice.
    ctx, best = run_bench(f"^(engine_({'|'.join(keys)})/|openssl_|entry_|chain_md[45]/(16384|1048576)|latency_|cycles_)")
    # QAVHmac against OpenSSL's HMAC() and its reused HMAC_CTX.
    _, hmacs = run_bench("^hmac_")
    # The other families' engines as dispatch chose, against their peers
    # in the same run: OpenSSL's EVP (fetched once), libb2, zlib, libdeflate,
    # ISA-L.
    _, fam = run_bench("^(sha3_256|sha3_512|shake128)_(chosen|openssl)/|^b2_blake2[bs](_libb2|_openssl)?/|"
                       "^(crc_chosen_(crc32b|crc32c|crc64nvme)|zlib_crc32|libdeflate_crc32|isal_crc32_iscsi|"
                       "isal_crc64_ecma_refl)/|^blake3_chosen/|"
                       "^xxh_xxh(32|64|3|128)(_libxxhash(_dispatch)?)?/")
    # libxxhash's XXH3 and XXH128 at each size by the faster of its plain
    # call and its runtime dispatch.
    for a in ("xxh3", "xxh128"):
        for n in SIZES:
            got = [fam[k] for k in (f"xxh_{a}_libxxhash/{n}", f"xxh_{a}_libxxhash_dispatch/{n}") if k in fam]
            if got:
                fam[f"xxh_{a}_libxxhash_best/{n}"] = max(got)
    hkeys = [k for k in keys if f"hmac_{k}/64" in hmacs]
    # The other variants, with OpenSSL's SHA extension code turned off: the
    # paths of a CPU without those extensions.
    noshaext = {}
    if others:
        peers = sorted({v["algorithm"] for v in others})
        _, noshaext = run_bench(f"^(engine_({'|'.join(v['name'] for v in others)})|openssl_({'|'.join(peers)}))/",
                                {"OPENSSL_ia32cap": NO_SHAEXT})

    env = dict(os.environ, LD_LIBRARY_PATH=f"{BUILD}:{os.path.join(BUILD, 'bench')}",
               REXX_PATH=os.path.join(SRC, "rexx"))
    def call_bench(command):
        """calls.rexx's lines: a function, its ns per call, its ratio to the no-op."""
        out = subprocess.run(command, env=env, check=True, capture_output=True, text=True).stdout
        return {p[0]: (float(p[1]), float(p[2])) for p in map(str.split, out.split("\n")) if len(p) == 3}

    calls = call_bench(["regina", os.path.join(SRC, "bench", "rexx", "calls.rexx"), "200000", "7"])

    # The same calls under ooRexx, where an external call costs far more;
    # each run has an rxapi daemon of its own.
    oorexx = next((r for r in ("/usr/local/bin/rexx", "/opt/ooRexx/bin/rexx") if os.access(r, os.X_OK) and
                   "Open Object Rexx" in subprocess.run([r, "-v"], capture_output=True, text=True).stdout), None)
    oocalls, ooforms = {}, {}
    if oorexx:
        oocalls = call_bench(["sh", os.path.join(SRC, "tests", "oorexx_run.sh"), oorexx,
                              os.path.join(SRC, "bench", "rexx", "calls.rexx"), "20000", "7"])
        # ooRexx's own forms: ::requires LIBRARY and the class, against
        # rxmath's RxCalcSqrt in the same process.
        ooforms = call_bench(["sh", os.path.join(SRC, "tests", "oorexx_run.sh"), oorexx,
                              os.path.join(SRC, "bench", "rexx", "oocalls.rexx"), "200000", "7"])

    # Files: qav::digest_file on the cached 1 GiB file against the engine
    # on 1 MiB in memory, in the same run, for each algorithm with a
    # function of its own.
    bigfile = file_bench_input()
    _, files = run_bench(f"^(file_({'|'.join(own)})/real_time|engine_({'|'.join(own)})/1048576)$",
                         {"QAV_BENCH_FILE": bigfile}, reps=5)

    # The incremental functions from REXX, 1 MiB pieces against one string.
    stream = {}
    out = subprocess.run(["regina", os.path.join(SRC, "bench", "rexx", "stream.rexx"), "64", "5"],
                         env=env, check=True, capture_output=True, text=True).stdout
    for line in out.split("\n"):
        parts = line.split()
        if len(parts) == 4:
            stream[parts[0]] = (float(parts[1]), float(parts[2]), float(parts[3]))

    # qavsum against coreutils, as whole commands.
    qavsum = os.path.join(SRC, "cmd", "qavsum")
    cmds = {
        "file_md5": (f"{qavsum} {bigfile}", f"md5sum {bigfile}"),
        "file_sha1": (f"{qavsum} -a sha1 {bigfile}", f"sha1sum {bigfile}"),
        "file_sha256": (f"{qavsum} -a sha256 {bigfile}", f"sha256sum {bigfile}"),
        "file_sha512": (f"{qavsum} -a sha512 {bigfile}", f"sha512sum {bigfile}"),
        "stdin_md5": (f"cat {bigfile} | {qavsum}", f"cat {bigfile} | md5sum"),
        "stdin_sha1": (f"cat {bigfile} | {qavsum} -a sha1", f"cat {bigfile} | sha1sum"),
        "file_xxh128": (f"{qavsum} -a xxh128 {bigfile}", f"xxhsum -H2 {bigfile}"),
    }
    wall = {k: hyperfine(list(v)) for k, v in cmds.items()}
    one = one_cpu_bench(qavsum, bigfile)
    rss = {k: peak_rss_mib(v[0]) for k, v in cmds.items()}
    sums = os.path.join(BUILD, "debian.md5sums")
    with open(sums, "wb") as f:
        for fname in sorted(os.listdir("/var/lib/dpkg/info")):
            if fname.endswith(".md5sums"):
                with open(os.path.join("/var/lib/dpkg/info", fname), "rb") as g:
                    f.write(g.read())
    with open(sums, "rb") as f:
        nsums = sum(1 for _ in f)
    wall["check"] = hyperfine([f"cd / && {qavsum} -c {sums}", f"cd / && md5sum -c {sums}"])
    # Start-up: qavsum on an empty file against Regina running an empty
    # program, both started directly, many runs.
    empty, empty_rexx = os.path.join(BUILD, "bench-empty"), os.path.join(BUILD, "bench-empty.rexx")
    open(empty, "w").close()
    with open(empty_rexx, "w") as f:
        f.write("/* */\n")
    wall["startup"] = hyperfine([f"{qavsum} {empty}", f"regina {empty_rexx}", f"md5sum {empty}"], runs=300,
                                shell=False)
    # Whole processes on the cached 1 GiB file: the package's own file
    # reader (qav::digest_file, as QAVFileDigest reads) of BLAKE3 and of
    # cksum's CRC behind small drivers, against b3sum and coreutils' cksum;
    # the tree over the mapped file, one core's read() of the CRC and one
    # core's reads alone (no CRC) as floors.
    b3file, ckfile = os.path.join(BUILD, "bench", "qav_b3file"), os.path.join(BUILD, "bench", "qav_cksum_file")
    wall["b3_one"] = hyperfine([f"QAV_THREADS=1 {b3file} {bigfile}", f"b3sum --num-threads 1 {bigfile}",
                                f"QAV_B3_THREADS=1 {b3file} mmap {bigfile}"], runs=5)
    wall["b3_all"] = hyperfine([f"{b3file} {bigfile}", f"b3sum {bigfile}", f"{b3file} mmap {bigfile}"], runs=5)
    wall["cksum_file"] = hyperfine([f"{ckfile} {bigfile}", f"cksum {bigfile}", f"{ckfile} {bigfile} read",
                                    f"{ckfile} {bigfile} none"], runs=5)
    # BLAKE3 of cached files of 1, 16 and 256 MiB, whole processes against
    # b3sum (which maps the file and starts a thread for each CPU before it
    # reads): the package's reader behind the small driver, linked as the
    # library is; QAVFileDigest from a REXX program, Regina's start and the
    # package's load among it; and qavsum, the program's own start among it.
    b3rexx = os.path.join(SRC, "bench", "rexx", "b3file.rexx")
    b3mid = {}
    for mib in B3_MID:
        path = sized_input(mib)
        b3mid[mib] = hyperfine([f"{b3file} {path}", f"b3sum {path}", f"regina {b3rexx} {path}",
                                f"{qavsum} -a blake3 {path}"], runs=40 if mib < 256 else 15, shell=False)

    # Many files at once: qavsum's batches on every core, and the lanes
    # of one core against the one-message engine.
    cpus, many = many_files_bench(qavsum, oorexx)
    chk = many["check"]
    sc = scaling_bench(qavsum, bigfile)
    _, lanes = run_bench("^lanes_", reps=5)

    def ratio(ours, theirs, table=best):
        return table[ours] / table[theirs]

    checks = []  # (what, measured, target, ok)

    def check(what, value, target, above=True):
        checks.append((what, value, target, value >= target if above else value <= target, above))

    rows = []
    for k in keys:
        for n in SIZES:
            e, o, x = f"engine_{k}/{n}", f"openssl_{k}/{n}", f"entry_{k}/{n}"
            rows.append((name[k], n, best[e], best[x], best[o], best[e] / best[o], best[x] / best[o]))
    for n in (16384, 1048576):
        check(f"MD5 engine, {n} B", ratio(f"engine_md5/{n}", f"openssl_md5/{n}"), 1.08)
        check(f"MD4 engine, {n} B", ratio(f"engine_md4/{n}", f"openssl_md4/{n}"), 1.15)
        check(f"SHA-1 engine, {n} B", ratio(f"engine_sha1/{n}", f"openssl_sha1/{n}"), 1.04 if n == 16384 else 1.00)
        if f"engine_sha1_avx2/{n}" in noshaext:
            check(f"SHA-1 without SHA extensions (AVX2 schedule), {n} B",
                  ratio(f"engine_sha1_avx2/{n}", f"openssl_sha1/{n}", noshaext), 0.95)
    for n in (16384, 1048576):
        for d, e in (("md5", "MD5"), ("md4", "MD4")):
            if f"chain_{d}/{n}" in best:
                # Time against the time of the step chain alone, in inline asm.
                check(f"{e} engine / its step chain run alone, {n} B (time)",
                      best[f"chain_{d}/{n}"] / best[f"engine_{d}/{n}"], 1.02, above=False)
    for n in (16384, 1048576):
        check(f"SHA-256 engine, {n} B", ratio(f"engine_sha256/{n}", f"openssl_sha256/{n}"), 1.00)
        check(f"SHA-512 engine, {n} B", ratio(f"engine_sha512/{n}", f"openssl_sha512/{n}"), 0.95)
    # Every string entry at 64 B, where the call's own cost weighs most.
    entry = {a["key"]: a["entry"] for a in algs}
    for k in keys:
        check(f"{entry[k]} ({name[k]}) entry / OpenSSL, 64 B", ratio(f"entry_{k}/64", f"openssl_{k}/64"), 1.00)
    for d, e in (("md5", "MD5"), ("md4", "MD4"), ("sha1", "SHA-1")):
        check(f"QAVFileDigest {e}, cached 1 GiB file / engine", ratio(f"file_{d}", f"engine_{d}/1048576", files), 0.95)
    for a, e in (("MD5", "QAV_MD5"), ("MD4", "QAV_MD4"), ("SHA", "QAV_SHA")):
        check(f"REXX QAVDigestUpdate in 1 MiB pieces / {e} on the whole string", stream[a][2], 0.85)
    for k, what, target in (("file_md5", "qavsum, 1 GiB file / md5sum", 1.0),
                            ("stdin_md5", "qavsum, 1 GiB on standard input / md5sum", 1.0),
                            ("file_sha1", "qavsum -a sha1, 1 GiB file / sha1sum", 0.6),
                            ("file_sha256", "qavsum -a sha256, 1 GiB file / sha256sum", 0.6),
                            ("file_sha512", "qavsum -a sha512, 1 GiB file / sha512sum", 1.0),
                            ("stdin_sha1", "qavsum -a sha1, 1 GiB on standard input / sha1sum", 0.6),
                            ("file_xxh128", "qavsum -a xxh128, 1 GiB file / xxhsum -H2", 1.0)):
        check(f"{what} (wall)", wall[k][0] / wall[k][1], target, above=False)
    for k in cmds:
        check(f"qavsum peak RSS, {k.replace('_', ' ')} (MiB)", rss[k], 32, above=False)
    check(f"qavsum -c / md5sum -c, {nsums:,} Debian md5sums (wall)", wall["check"][0] / wall["check"][1], 1.2,
          above=False)
    famrows = [("SHA3-256", "sha3_256_chosen", "sha3_256_openssl", "OpenSSL", 1.00),
               ("SHA3-512", "sha3_512_chosen", "sha3_512_openssl", "OpenSSL", 1.00),
               ("SHAKE128", "shake128_chosen", "shake128_openssl", "OpenSSL", 1.00),
               ("BLAKE2b", "b2_blake2b", "b2_blake2b_libb2", "libb2", 1.00),
               ("BLAKE2b", "b2_blake2b", "b2_blake2b_openssl", "OpenSSL", 1.00),
               ("BLAKE2s", "b2_blake2s", "b2_blake2s_libb2", "libb2", 1.00),
               ("BLAKE2s", "b2_blake2s", "b2_blake2s_openssl", "OpenSSL", 1.00),
               ("CRC32B", "crc_chosen_crc32b", "zlib_crc32", "zlib", 1.00),
               ("CRC32B", "crc_chosen_crc32b", "libdeflate_crc32", "libdeflate", 0.90),
               ("CRC32C", "crc_chosen_crc32c", "isal_crc32_iscsi", "ISA-L crc32_iscsi", 1.00),
               ("CRC64NVME", "crc_chosen_crc64nvme", "isal_crc64_ecma_refl", "ISA-L crc64_ecma_refl", 1.00)]
    # xxHash as the table's row runs it (one-shot, the variant dispatch
    # chose) against libxxhash's one-shot calls, at 64 B too.
    xxhrows = [("XXH32", "xxh_xxh32", "xxh_xxh32_libxxhash", "libxxhash", 1.00),
               ("XXH64", "xxh_xxh64", "xxh_xxh64_libxxhash", "libxxhash", 1.00),
               ("XXH3-64", "xxh_xxh3", "xxh_xxh3_libxxhash_best", "libxxhash", 1.00),
               ("XXH3-128", "xxh_xxh128", "xxh_xxh128_libxxhash_best", "libxxhash", 1.00)]
    famrows = [r for r in famrows if f"{r[1]}/64" in fam and f"{r[2]}/64" in fam]
    xxhrows = [r for r in xxhrows if f"{r[1]}/64" in fam and f"{r[2]}/64" in fam]
    for what, ours, theirs, peer_name, target in famrows:
        # ISA-L's peers are held to 64 B too.
        for n in (64, 16384, 1048576) if theirs.startswith("isal_") else (16384, 1048576):
            check(f"{what} engine / {peer_name}, {n} B", ratio(f"{ours}/{n}", f"{theirs}/{n}", fam), target)
    for what, ours, theirs, peer_name, target in xxhrows:
        for n in (64, 16384, 1048576):
            check(f"{what} / {peer_name}, {n} B", ratio(f"{ours}/{n}", f"{theirs}/{n}", fam), target)
    famrows += xxhrows
    check("QAVFileDigest's reader, BLAKE3, 1 GiB file, one thread / b3sum --num-threads 1 (wall)",
          wall["b3_one"][0] / wall["b3_one"][1], 1 / 0.95, above=False)
    check("QAVFileDigest's reader, BLAKE3, 1 GiB file, all threads / b3sum (wall)",
          wall["b3_all"][0] / wall["b3_all"][1], 1 / 0.95, above=False)
    for mib in B3_MID:
        d, b = b3mid[mib][:2]
        check(f"QAVFileDigest's reader, BLAKE3, {mib} MiB file, all threads: b3sum's time / ours (wall)", b / d, 1.0)
    check("QAVFileDigest's reader, cksum CRC, 1 GiB file, all threads / cksum (wall)",
          wall["cksum_file"][0] / wall["cksum_file"][1], 1 / 3, above=False)
    for k in hkeys:
        check(f"QAVHmac {name[k]} / OpenSSL HMAC(), 64 B", ratio(f"hmac_{k}/64", f"hmac_openssl_{k}/64", hmacs), 1.00)
        check(f"QAVHmac {name[k]} / OpenSSL HMAC(), 1 MiB", ratio(f"hmac_{k}/1048576", f"hmac_openssl_{k}/1048576", hmacs),
              0.95)
    for fn in ("QAV_MD5", "QAV_MD4", "QAV_SHA"):
        if oocalls:
            check(f"ooRexx call {fn}('abc') / no-op", oocalls[fn][1], 1.10, above=False)
    if ooforms:
        check("ooRexx QAVDigest(s, 'SHA256'), 64 B, LIBRARY form / RxCalcSqrt(2)", ooforms["QAVDigest"][1], 1.5,
              above=False)
        check("ooRexx d~update(s), 64 B / RxCalcSqrt(2)", ooforms["update"][1], 2.0, above=False)
    q, s, x = many[("1000 files of 1 MiB", "md5")]
    check(f"qavsum -a md5, 1000 files of 1 MiB: md5sum's time / qavsum's (goal 0.7 x {cpus} CPUs)", s / q, 0.7 * cpus)
    check("qavsum -a md5, 1000 files of 1 MiB: xargs -P md5sum's time / qavsum's", x / q, 1.0)
    oq5, om5, oq256, oo256 = many["one_cpu"]
    check("qavsum -a md5, 1000 files of 1 MiB, one CPU, QAV_THREADS=1: md5sum's time / qavsum's", om5 / oq5, 4.0)
    check("qavsum -a sha256, 1000 files of 1 MiB, one CPU, QAV_THREADS=1: openssl dgst's time / qavsum's",
          oo256 / oq256, 1.2)
    one_cpu_checks(one, check)
    check("qavsum -c, 20,000 files of 4 KiB: md5sum -c's time / Regina qavsum's", chk[1] / chk[0], 1.0)
    q, s, x = many[("20,000 files of 4 KiB", "md5")]
    check(f"qavsum -a md5, 20,000 files of 4 KiB: xargs -P{cpus} -n 1400 md5sum's time / qavsum's", x / q, 1.0)
    ct = many["check_tiny"]
    check("qavsum -c, 20,000 files of 2 to 6 bytes: md5sum -c's time / qavsum's", ct[1] / ct[0], 1.5)
    st = wall["startup"]
    check("qavsum on an empty file: Regina's empty program's time / qavsum's", st[1] / st[0], 0.75)
    if len(chk) > 2:
        check("qavsum -c, 20,000 files of 4 KiB: ooRexx qavsum's time / md5sum -c's", chk[2] / chk[1], 2.0,
              above=False)
    # The lanes' goals, by the widest variant of each kind this CPU runs.
    lane_goals = {("md5", "avx2"): 4.0, ("md5", "avx512"): 8.0, ("sha1", "avx2"): 1.6, ("sha1", "avx512"): 3.5,
                  ("sha256", "shani"): 1.4, ("sha256", "avx512"): 2.5}
    for (alg, kind), target in lane_goals.items():
        for n in (65536, 1048576):
            got = [lanes[k] / lanes[f"lanes_{alg}_one/{n}"] for k in lanes
                   if k.startswith(f"lanes_{alg}_") and k.endswith(f"/{n}") and "_raw_" not in k and
                   kind in k.split("/")[0].split("_")[-1] and f"lanes_{alg}_one/{n}" in lanes]
            if got:
                check(f"{alg} lanes ({kind}) / one-message engine, one thread, {n // 1024} KiB messages", max(got),
                      target)
    check("REXX call QAV_MD5('abc') / no-op", calls["QAV_MD5"][1], 1.60, above=False)
    check("REXX call QAV_MD4('abc') / no-op", calls["QAV_MD4"][1], 1.40, above=False)
    check("REXX call QAV_SHA('abc') / no-op", calls["QAV_SHA"][1], 1.40, above=False)

    # Cycles per block of 1 MiB, each timed beside the add chain, and the
    # round chains' floors: each chain instruction's latency, rounded to
    # whole cycles, times the chain's length, plus the add of the state.
    clock = best.get("latency_add:clock")
    cycles = []
    floors = {}
    for lat, digest, links in (("latency_sha1rnds4", "sha1", 20), ("latency_sha256rnds2", "sha256", 32)):
        if f"{lat}:latency" in best:
            floors[digest] = (f"latency {best[f'{lat}:latency']:.2f}",
                              links * round(best[f"{lat}:latency"]) + 1)
    # MD5 and MD4: one-cycle operations on the word computed last, a round
    # of 16 steps each (F, G, H, I; MD4 has no I and no add of b).
    floors["md5"] = ("16 × (5 + 4 + 4 + 5) + 1", 289)
    floors["md4"] = ("16 × (4 + 3 + 3) + 1", 161)
    for digest in keys:
        if f"cycles_{digest}" in best:
            ours, theirs = best[f"cycles_{digest}"], best[f"cycles_openssl_{digest}"]
            cycles.append((name[digest], ours, theirs, floors.get(digest)))
            if digest in floors:
                check(f"{name[digest]} engine, 1 MiB / its chain's floor (cycles)", ours / floors[digest][1], 1.02,
                      above=False)

    # The chart: throughput against input size, the functions of their own
    # against their peers.
    dat = os.path.join(BUILD, "performance.dat")
    with open(dat, "w") as f:
        for n in SIZES:
            f.write(f"{n} " + " ".join(f"{best[f'{k}_{d}/{n}'] / 1e6:.1f}"
                                       for d in own for k in ("entry", "openssl")) + "\n")
    colours = ["#1f77b4", "#2ca02c", "#d62728", "#9467bd", "#ff7f0e", "#8c564b", "#e377c2", "#17becf"]
    plots = []
    for i, d in enumerate(own):
        c = colours[i % len(colours)]
        fn = entry[d].replace("_", "\\_")
        plots.append(f"'{dat if i == 0 else ''}' u 1:{2 * i + 2} w lp lw 2 pt 7 lc rgb '{c}' t '{fn}'")
        plots.append(f"'' u 1:{2 * i + 3} w lp lw 1 pt 6 dt 2 lc rgb '{c}' t 'OpenSSL {name[d]}'")
    png = os.path.join(DOC, "performance.png")
    script = f"""
set terminal pngcairo size 1000,560 font ',10'
set output '{png}'
set title 'QAVFUNC throughput against OpenSSL 3 ({cpu_model()})'
set logscale x 2
set xlabel 'input size (bytes)'
set ylabel 'MB/s'
set key outside right top
set grid
set xtics ('64' 64, '1 KiB' 1024, '16 KiB' 16384, '1 MiB' 1048576)
plot {', '.join(plots)}
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)

    lines = [
        "# Performance",
        "",
        f"Written by `make bench`; do not edit. Every figure is the best of {REPS}",
        f"interleaved repetitions, shared among {process_count(REPS)} processes that each run from fresh",
        "copies of the benchmark and of every library it loads, OpenSSL's too (the",
        "same bytes ran up to 1.6 times slower from some copies of the file than",
        "from others), and every ratio compares two figures of the same run.",
        "\"Ours\" is the engine called directly, digest text included; \"entry\"",
        "is the exported function called as a host calls it (an `RXSTRING`",
        "argument, a 256-byte result buffer), digest text and its copy into the",
        "result included: `QAV_MD5`, `QAV_MD4`, `QAV_SHA`, `QAV_SHA256` and",
        "`QAV_SHA512` for their algorithms, `QAVDigest(s, name)` for the others.",
        "OpenSSL is OpenSSL 3's fastest path for each algorithm, the low-level",
        "calls that look nothing up per message, or, where there are none, an",
        "`EVP_MD` fetched once and one `EVP_MD_CTX` reused; its figure writes the",
        "raw digest bytes only and does no hex, where ours make 32 to 128",
        "characters of text. The short-call table names the calls.",
        "",
        f"- Run: {datetime.now(timezone.utc).strftime('%Y-%m-%d %H:%M UTC')}",
        f"- CPU: {cpu_line()}, {ctx.get('num_cpus', '?')} CPUs",
        f"- CPU variants in use: {', '.join(sorted({a['variant'] for a in algs}, key=[a['variant'] for a in algs].index))}",
        f"- Compiler: {compiler_line()}",
        "",
        "![throughput against input size](performance.png)",
        "",
        "## Targets",
        "",
        "| what | measured | target | |",
        "|---|---|---|---|",
    ]
    for what, value, target, ok, above in checks:
        op = "≥" if above else "≤"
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
        "## Short calls: the entry points against OpenSSL's low-level calls",
        "",
        "Entry / OpenSSL at each size, the entry's text against OpenSSL's raw",
        "bytes; the goal is 1.00 or more at 64 B, where the call's own work",
        "weighs most.",
        "",
        "| digest | function | OpenSSL | " + " | ".join(f"{n} B" for n in SIZES) + " | 64 B ≥ 1.00 |",
        "|---|---|---|" + "---|" * len(SIZES) + "---|",
    ]
    peer = {a["key"]: a["peer"] for a in algs}
    for k in keys:
        r = [ratio(f"entry_{k}/{n}", f"openssl_{k}/{n}") for n in SIZES]
        lines.append(f"| {name[k]} | `{entry[k]}` | {peer[k]} | " + " | ".join(f"{x:.3f}" for x in r) +
                     f" | {'met' if r[0] >= 1.0 else '**not met**'} |")
    if famrows:
        lines += [
            "",
            "## The other families' engines against their peers",
            "",
            "The engine dispatch chose, on the same buffers as its peer in the same",
            "run: OpenSSL's EVP with the digest fetched once and one context reused,",
            "libb2, zlib's `crc32`, libdeflate's `libdeflate_crc32`, ISA-L's",
            "`crc32_iscsi` (CRC32C) and `crc64_ecma_refl` (CRC64NVME's peer: the",
            "same folding over another polynomial; Debian's ISA-L has no NVMe form),",
            "libxxhash's `XXH32`, `XXH64`, and the faster at each size of `XXH3_64bits` and",
            "`XXH3_64bits_dispatch` (`XXH3_128bits` and its dispatch for XXH3-128;",
            "the xxHash rows are the table's one-shot call). BLAKE3 has no",
            "library peer here; its whole-file figures against `b3sum` are among the",
            "goals above.",
            "",
            "| engine | against | " + " | ".join(f"{n} B" for n in SIZES) + " |",
            "|---|---|" + "---|" * len(SIZES),
        ]
        for what, ours, theirs, peer_name, _ in famrows:
            r = [ratio(f"{ours}/{n}", f"{theirs}/{n}", fam) for n in SIZES]
            lines.append(f"| {what} | {peer_name} | " + " | ".join(f"{x:.3f}" for x in r) + " |")
        if "blake3_chosen/1048576" in fam:
            lines.append("")
            lines.append("BLAKE3's engine on one thread: " +
                         ", ".join(f"{mbs(fam[f'blake3_chosen/{n}'])} MB/s at {n} B" for n in SIZES) + ".")
    if hkeys:
        lines += [
            "",
            "## HMAC: QAVHmac against OpenSSL",
            "",
            "`QAVHmac(key, data, algorithm)` called as the interpreter calls it, a",
            "32-byte key and its text into the host's buffer, against OpenSSL's",
            "`HMAC()` (which fetches the MAC and the digest on every call), and",
            "against its fastest path for a key per message, one `HMAC_CTX` reused",
            "with `HMAC_Init_ex`. The goals are against `HMAC()`: 1.00 or more at",
            "64 B, 0.95 or more on long messages.",
            "",
            "| HMAC | against | " + " | ".join(f"{n} B" for n in SIZES) + " |",
            "|---|---|" + "---|" * len(SIZES),
        ]
        for k in hkeys:
            for peer_row, what in ((f"hmac_openssl_{k}", "`HMAC()`"), (f"hmac_opensslctx_{k}", "`HMAC_CTX` reused")):
                r = [ratio(f"hmac_{k}/{n}", f"{peer_row}/{n}", hmacs) for n in SIZES]
                lines.append(f"| {name[k]} | {what} | " + " | ".join(f"{x:.3f}" for x in r) + " |")
    if cycles and clock:
        lines += [
            "",
            "## Cycles per block at 1 MiB",
            "",
            "Cycles per 64-byte block (128 for SHA-512) of a digest of 1 MiB, each",
            "timing beside one of a chain of dependent register adds (one cycle a",
            f"link on x86), so the count does not trust a nominal clock (the chain ran",
            f"at {clock / 1e9:.3f} GHz at best). The best of all timings, each after a warm-up",
            "call. The floor of an engine on the SHA extensions is its chain of round",
            "instructions, 20 `sha1rnds4` or 32 `sha256rnds2` a block, each waiting",
            "for the one before, plus the add of the state; their latencies were timed",
            "as chains against the add chain in the same way. The floor of MD5 and MD4",
            "is the chain of one-cycle operations each step does on the word the step",
            "before computed: in MD5 5 for F (`and`, `xor`, `add`, rotate, `add`), 4",
            "for G and H, whose other terms are summed beforehand, 5 for I; in MD4 one",
            "less each, since its step adds no word after the rotate, and 3 for G as",
            "`(b & (c ^ d)) + (c & d)`. Then one cycle for the add of the state.",
            "",
            "| digest | ours | OpenSSL | floor | ours / floor |",
            "|---|---|---|---|---|",
        ]
        for dname, ours, theirs, floor in cycles:
            f = (f"{floor[1]} ({floor[0]})", f"{ours / floor[1]:.3f}") if floor else ("", "")
            lines.append(f"| {dname} | {ours:.1f} | {theirs:.1f} | {f[0]} | {f[1]} |")
    if others:
        lines += [
            "",
            "## The other CPU variants (MB/s)",
            "",
            "Each engine's variants behind the one this CPU runs, the paths of CPUs",
            f"without its features, against OpenSSL run with `OPENSSL_ia32cap=\"{NO_SHAEXT}\"`,",
            "which turns off its SHA extension code (its SHA-512 code uses none, and",
            "runs as in the tables above). Digest text included, as for the engines.",
            "",
            "| variant | needs | size | ours | OpenSSL | ours / OpenSSL |",
            "|---|---|---|---|---|---|",
        ]
        for v in others:
            for n in SIZES:
                a, o = noshaext[f"engine_{v['name']}/{n}"], noshaext[f"openssl_{v['algorithm']}/{n}"]
                lines.append(f"| `{v['name']}` | {v['needs'] or 'nothing'} | {n} | {mbs(a)} | {mbs(o)} | {a / o:.3f} |")
    lines += [
        "",
        "## One call from REXX",
        "",
        "`x = f('abc')` in a loop of 200,000 under `regina`, best of 7 interleaved",
        "rounds, against a no-op external function that hands back 32 characters.",
        "",
    ]

    def call_table(table):
        lines.extend(["| function | ns per call | ratio to the no-op |", "|---|---|---|"])
        for name in ("NoOp", "QAV_MD5", "QAV_MD4", "QAV_SHA", "QAVDigest"):
            ns, r = table[name]
            what = "QAVDigest(s, 'SHA256'), 64 B" if name == "QAVDigest" else name
            lines.append(f"| {what} | {ns:.0f} | {r:.3f} |")

    call_table(calls)
    if oocalls:
        lines += ["", "The same under ooRexx (`rexx`, Open Object Rexx 5), 20,000 calls a loop:", ""]
        call_table(oocalls)
    if ooforms:
        sq = ooforms["RxCalcSqrt"][0]
        lines += ["", "Under ooRexx in its own forms, 200,000 calls a loop, against rxmath's native",
                  "`RxCalcSqrt(2)` in the same process; the classic form's `QAVDigest` from the",
                  "run above:", "",
                  "| call | ns per call | ratio to RxCalcSqrt(2) |", "|---|---|---|",
                  f"| `RxCalcSqrt(2)` (`::requires 'rxmath' LIBRARY`) | {sq:.0f} | 1.000 |",
                  f"| `QAVDigest(s, 'SHA256')`, 64 B, `::requires 'qavfunc' LIBRARY` | "
                  f"{ooforms['QAVDigest'][0]:.0f} | {ooforms['QAVDigest'][1]:.3f} |",
                  f"| `d~update(s)`, 64 B, `.QAVDigest~new('SHA256')` | "
                  f"{ooforms['update'][0]:.0f} | {ooforms['update'][1]:.3f} |",
                  f"| `QAVDigest(s, 'SHA256')`, 64 B, `RxFuncAdd` and `QAVLoadFuncs` | "
                  f"{oocalls['QAVDigest'][0]:.0f} | {oocalls['QAVDigest'][0] / sq:.3f} |"]
    lines += [
        "",
        "## Files and streams",
        "",
        "`QAVFileDigest`'s reading and digesting (`qav::digest_file`) of the 1 GiB",
        "file (in the page cache) against the engine over 1 MiB in memory, best",
        "of 5 interleaved repetitions:",
        "",
        "| digest | engine MB/s | QAVFileDigest MB/s | ratio |",
        "|---|---|---|---|",
    ]
    for d in own:
        a, b = files[f"engine_{d}/1048576"], files[f"file_{d}"]
        lines.append(f"| {name[d]} | {mbs(a)} | {mbs(b)} | {b / a:.3f} |")
    lines += [
        "",
        "The incremental functions from REXX under `regina`: 64 pieces of 1 MiB",
        "through `QAVDigestUpdate`, against the same 64 MiB as one string given",
        "to `QAV_MD5`, `QAV_MD4` or `QAV_SHA` (the interpreter copies a long",
        "argument, which costs the one string more than the pieces). Best of 5:",
        "",
        "| digest | whole string MB/s | 1 MiB pieces MB/s | ratio |",
        "|---|---|---|---|",
    ]
    for a in ("MD5", "MD4", "SHA"):
        w, p, r = stream[a]
        lines.append(f"| {a} | {w:,.0f} | {p:,.0f} | {r:.3f} |")
    lines += [
        "",
        "`qavsum` against coreutils (and `xxhsum -H2`) as whole commands, median wall time of 3 runs",
        "by hyperfine, peak RSS from GNU time:",
        "",
        "| what | qavsum s | coreutils s | ratio | qavsum peak RSS MiB |",
        "|---|---|---|---|---|",
    ]
    for k, (ours, theirs) in cmds.items():
        lines.append(f"| `{theirs.replace(bigfile, '1GiB').replace('|', chr(92) + '|')}` | {wall[k][0]:.3f} | {wall[k][1]:.3f} | "
                     f"{wall[k][0] / wall[k][1]:.3f} | {rss[k]:.1f} |")
    lines.append(f"| `md5sum -c` over {nsums:,} Debian md5sums | {wall['check'][0]:.3f} | "
                 f"{wall['check'][1]:.3f} | {wall['check'][0] / wall['check'][1]:.3f} | |")
    st = wall["startup"]
    lines += ["", f"Start-up, median of 300 runs started directly (hyperfine -N): `qavsum` on an empty file "
              f"{st[0] * 1000:.2f} ms, `regina` running an empty program {st[1] * 1000:.2f} ms "
              f"(Regina's / qavsum's: {st[1] / st[0]:.3f}), `md5sum` on it {st[2] * 1000:.2f} ms."]
    lines += [
        "",
        "The package's file reader (`qav::digest_file`, as `QAVFileDigest` reads) on",
        "the cached 1 GiB file, median wall seconds of 5 runs by hyperfine, with",
        "its floors: the tree over the mapped file, and one core's read() with and",
        "without the CRC:",
        "",
        "| what | ours s | tool s | ratio | floor s |",
        "|---|---|---|---|---|",
        f"| BLAKE3, one thread / `b3sum --num-threads 1` | {wall['b3_one'][0]:.3f} | {wall['b3_one'][1]:.3f} | "
        f"{wall['b3_one'][0] / wall['b3_one'][1]:.3f} | mapped: {wall['b3_one'][2]:.3f} |",
        f"| BLAKE3, all threads / `b3sum` | {wall['b3_all'][0]:.3f} | {wall['b3_all'][1]:.3f} | "
        f"{wall['b3_all'][0] / wall['b3_all'][1]:.3f} | mapped: {wall['b3_all'][2]:.3f} |",
        f"| CRC, all threads / `cksum` | {wall['cksum_file'][0]:.3f} | {wall['cksum_file'][1]:.3f} | "
        f"{wall['cksum_file'][0] / wall['cksum_file'][1]:.3f} | one core, read(): {wall['cksum_file'][2]:.3f}; "
        f"its reads alone: {wall['cksum_file'][3]:.3f} |",
    ]
    lines += one_cpu_lines(one)
    lines += [
        "",
        f"BLAKE3 of cached files of {', '.join(f'{m} MiB' for m in B3_MID)} on all {len(os.sched_getaffinity(0))} "
        "CPUs, whole processes",
        "against `b3sum` (which maps the file, and starts a thread for each CPU",
        "before it reads), median wall milliseconds by hyperfine (40 runs, 15 at",
        "256 MiB), each started without a shell: the package's reader behind the",
        "small driver (`bench/b3file.cpp`, linked as the library is), `QAVFileDigest`",
        "from a REXX program (`bench/rexx/b3file.rexx` under Regina: the",
        "interpreter's start and the package's load among it) and `qavsum -a",
        "blake3` (the interpreter's start and the program's own among it), and",
        "b3sum's time over each:",
        "",
        "| file | b3sum ms | driver ms | b3sum / driver | REXX QAVFileDigest ms | b3sum / REXX | qavsum ms | "
        "b3sum / qavsum |",
        "|---|---|---|---|---|---|---|---|",
    ]
    for mib in B3_MID:
        d, b, r, q = b3mid[mib]
        lines.append(f"| {mib} MiB | {b * 1e3:.2f} | {d * 1e3:.2f} | {b / d:.3f} | {r * 1e3:.2f} | {b / r:.3f} | "
                     f"{q * 1e3:.2f} | {b / q:.3f} |")
    lines += [
        "",
        "## Many files at once",
        "",
        f"`qavsum` (Regina; its files through `QAVDigestFiles`, on the {cpus} CPUs",
        "this process may use) against each coreutils tool over the same files",
        f"in the page cache, the tool alone and under `xargs -P{cpus}`; median wall",
        "seconds of 5 runs by hyperfine, and the tool's time over qavsum's:",
        "",
        "| files | algorithm | qavsum s | tool s | xargs -P s | tool / qavsum | xargs -P / qavsum |",
        "|---|---|---|---|---|---|---|",
    ]
    for (label, alg), (q, s, x) in ((k, v) for k, v in many.items() if k not in ("check", "cold", "one_cpu",
                                                                              "check_tiny")):
        lines.append(f"| {label} | {alg} | {q:.3f} | {s:.3f} | {x:.3f} | {s / q:.2f} | {x / q:.2f} |")
    lines += ["", f"`qavsum -c` over the 20,000 files' MD5 list: Regina {chk[0]:.3f} s, `md5sum -c` "
              f"{chk[1]:.3f} s" + (f", ooRexx {chk[2]:.3f} s" if len(chk) > 2 else "") + " (median of 7)."]
    ct = many["check_tiny"]
    lines += ["", f"`qavsum -c` over 20,000 files of 2 to 6 bytes: {ct[0]:.3f} s, `md5sum -c` {ct[1]:.3f} s "
              f"({ct[1] / ct[0]:.2f} x, median of 7). The 20,000 files of 4 KiB under `xargs` go 1,400 names "
              "to a process."]
    oq5, om5, oq256, oo256 = many["one_cpu"]
    lines += ["", "On one CPU (`taskset -c`, `QAV_THREADS=1`), the caller's thread alone filling the lanes, "
              "median of 5: the 1000 files of 1 MiB, `qavsum -a md5` "
              f"{oq5:.3f} s against `md5sum` {om5:.3f} s ({om5 / oq5:.2f} x), `qavsum -a sha256` {oq256:.3f} s "
              f"against `openssl dgst -sha256` {oo256:.3f} s ({oo256 / oq256:.2f} x)."]
    if "cold" in many:
        q, x, s = many["cold"]
        lines += ["", f"The 1000 files of 1 MiB from the disk (the page cache dropped before each run, "
                  f"median of 3): `qavsum -a md5` {q:.3f} s, `xargs -P{cpus}` of `md5sum` {x:.3f} s, "
                  f"`md5sum` alone {s:.3f} s."]
    lines += [
        "",
        "One core, many messages: the lanes of each variant (the driver, reading",
        "64 KiB and 1 MiB messages from memory) against the one-message engine as",
        "dispatched over the same messages, best of 5 repetitions:",
        "",
        "| algorithm | variant | message | lanes MB/s | one-message MB/s | ratio |",
        "|---|---|---|---|---|---|",
    ]
    for k in sorted(lanes):
        parts = k.split("/")
        if len(parts) != 2 or "_raw_" in k or "_one" in parts[0]:
            continue
        alg = parts[0].split("_")[1]
        one = lanes.get(f"lanes_{alg}_one/{parts[1]}")
        if one:
            lines.append(f"| {alg} | {parts[0][len('lanes_' + alg + '_'):]} | {int(parts[1]) // 1024} KiB | "
                         f"{mbs(lanes[k])} | {mbs(one)} | {lanes[k] / one:.2f} |")
    scaling_png = os.path.join(DOC, "scaling.png")
    scaling_plot(sc, scaling_png)
    lines += scaling_lines(sc, "scaling.png")
    with open(os.path.join(DOC, "performance.md"), "w") as f:
        f.write("\n".join(lines) + "\n")
    for what, value, target, ok, _ in checks:
        print(f"{'met   ' if ok else 'MISSED'} {what}: {value:.3f} (target {target:.2f})")
    print(f"wrote {os.path.join(DOC, 'performance.md')}, {png} and {scaling_png}")


if __name__ == "__main__":
    main()
