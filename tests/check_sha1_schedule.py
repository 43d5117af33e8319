#!/usr/bin/env python3
"""Reads the compiled SHA-1 extension loop and fails when a sha1nexte is
placed before the sha1rnds4 that reads the same ABCD value.

Each group of four rounds saves ABCD, runs sha1rnds4 on it, and the next
group's sha1nexte derives E from the saved copy. Issued first, that
sha1nexte takes the execution unit from the sha1rnds4 chain and costs a
cycle per group. The check follows values through register copies: a
sha1nexte whose destination holds a value that a later sha1rnds4 still
reads as its ABCD is out of order.

Usage: check_sha1_schedule.py OBJDUMP LIBRARY
"""
import itertools
import re
import subprocess
import sys

objdump, lib = sys.argv[1], sys.argv[2]
dis = subprocess.run([objdump, "-d", "--no-show-raw-insn", lib], check=True,
                     capture_output=True, text=True).stdout
m = re.search(r"^[0-9a-f]+ <_ZN3qav3sha14compress_shani\w*>:\n(.*?)(?:\n\n|\Z)", dis, re.S | re.M)
if not m:
    print("FAIL: no compress_shani in", lib)
    sys.exit(1)

fresh = itertools.count()
value = {}                      # register -> value id
insns = []                      # (address, mnemonic, reads-ABCD value) of sha1rnds4 / sha1nexte
for line in m.group(1).splitlines():
    parts = line.split(":", 1)
    if len(parts) != 2:
        continue
    addr, text = parts[0].strip(), parts[1].strip()
    fields = text.split(None, 1)
    if not fields:
        continue
    op, args = fields[0], (fields[1].split("#")[0] if len(fields) > 1 else "")
    regs = re.findall(r"%([xy]mm\d+)", args)
    ops = [a.strip() for a in re.split(r",(?![^(]*\))", args) if a.strip()]
    dst = ops[-1][1:] if ops and re.fullmatch(r"%[xy]mm\d+", ops[-1]) else None
    if dst is None:
        continue
    def val(r):
        if r not in value:
            value[r] = next(fresh)
        return value[r]
    if op in ("sha1rnds4", "sha1nexte"):
        insns.append((addr, op, val(dst)))
        value[dst] = next(fresh)
    elif op in ("movdqa", "movaps", "movdqu", "movups") and len(regs) == 2 and ops[0].startswith("%"):
        value[dst] = val(regs[0])
    else:
        value[dst] = next(fresh)

rnds = [(i, v) for i, (_, op, v) in enumerate(insns) if op == "sha1rnds4"]
nexte = [(i, v) for i, (_, op, v) in enumerate(insns) if op == "sha1nexte"]
bad = [(insns[j][0], insns[i][0]) for j, v in nexte for i, w in rnds if w == v and i > j]
print(f"compress_shani: {len(rnds)} sha1rnds4, {len(nexte)} sha1nexte")
for n, r in bad:
    print(f"FAIL: sha1nexte at {n} comes before the sha1rnds4 at {r} that reads the same ABCD")
sys.exit(1 if bad or len(rnds) < 20 else 0)
