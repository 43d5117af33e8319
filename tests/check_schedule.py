#!/usr/bin/env python3
"""Reads the compiled SHA extension loops and fails when an instruction
that competes for the SHA unit is placed before a chain instruction that
reads the same value.

The round instructions (sha1rnds4, sha256rnds2) form one dependent chain,
and everything else runs ahead of it. The exception is an instruction that
reads the same value as a chain instruction: both become ready in the same
cycle, and the older one issues first. In the SHA-1 loop each group saves
ABCD, runs sha1rnds4 on it, and the next group's sha1nexte derives E from
the saved copy; issued first, that sha1nexte costs the chain a cycle a
group. The check follows values through register copies, and fails when a
competing instruction reads a value that a later chain instruction reads.

The loops are the variants named *_shani in the engines' variant lists,
as VARIANTS (tests/list_variants.cpp) prints them; each is found by its
symbol, qav_ and its name.

Usage: check_schedule.py OBJDUMP LIBRARY [EMULATOR...] VARIANTS
"""
import itertools
import re
import subprocess
import sys

# variant, chain instruction, competitors, chain instructions a block
CHAINS = {
    "sha1_shani": ("sha1rnds4", ("sha1nexte", "sha1msg1", "sha1msg2"), 20),
    "sha256_shani": ("sha256rnds2", ("sha256msg1", "sha256msg2"), 32),
}
COPIES = ("movdqa", "movaps", "movdqu", "movups")

objdump, lib, lister = sys.argv[1], sys.argv[2], sys.argv[3:]
listed = [line.split()[0] for line in subprocess.run(lister, check=True, capture_output=True,
                                                     text=True).stdout.splitlines()]
shani = [v for v in listed if v.endswith("_shani")]
LOOPS = []
for v in shani:
    if v not in CHAINS:
        print(f"FAIL: {v} is listed, and this check does not know its round instructions")
        sys.exit(1)
    LOOPS.append(("qav_" + v, *CHAINS[v]))
if not LOOPS:
    print("FAIL: no SHA extension variant is listed")
    sys.exit(1)
dis = subprocess.run([objdump, "-d", "--no-show-raw-insn", lib], check=True,
                     capture_output=True, text=True).stdout


def check(symbol, chain, competitors, count):
    m = re.search(rf"^[0-9a-f]+ <{re.escape(symbol)}>:\n(.*?)(?:\n\n|\Z)", dis, re.S | re.M)
    if not m:
        print(f"FAIL: no {symbol} in {lib}")
        return False
    fresh = itertools.count()
    value = {}                  # register -> value id
    insns = []                  # (address, mnemonic, values read)

    def val(r):
        if r not in value:
            value[r] = next(fresh)
        return value[r]

    for line in m.group(1).splitlines():
        addr, sep, text = line.partition(":")
        fields = text.split(None, 1)
        if not sep or not fields:
            continue
        op, args = fields[0], (fields[1].split("#")[0] if len(fields) > 1 else "")
        ops = [a.strip() for a in re.split(r",(?![^(]*\))", args) if a.strip()]
        dst = ops[-1][1:] if ops and re.fullmatch(r"%[xy]mm\d+", ops[-1]) else None
        if dst is None:
            continue
        srcs = [o[1:] for o in ops[:-1] if re.fullmatch(r"%[xy]mm\d+", o)]
        if op == chain or op in competitors:
            # Every operand is read, the destination included; sha256rnds2
            # also reads xmm0.
            reads = {val(r) for r in srcs + [dst] + (["xmm0"] if op == "sha256rnds2" else [])}
            insns.append((addr.strip(), op, reads))
            value[dst] = next(fresh)
        elif op in COPIES and len(srcs) == 1:
            value[dst] = val(srcs[0])
        else:
            value[dst] = next(fresh)

    chains = [(i, r) for i, (_, op, r) in enumerate(insns) if op == chain]
    bad = [(insns[j][0], insns[j][1], insns[i][0]) for j, (_, op, r) in enumerate(insns) if op != chain
           for i, s in chains if i > j and r & s]
    name = symbol
    print(f"{name}: {len(chains)} {chain}, {len(insns) - len(chains)} of {', '.join(competitors)}")
    for a, op, c in bad:
        print(f"FAIL: {op} at {a} comes before the {chain} at {c} that reads the same value")
    if len(chains) < count:
        print(f"FAIL: fewer than {count} {chain} in the loop")
    return not bad and len(chains) >= count


ok = [check(*loop) for loop in LOOPS]
sys.exit(0 if all(ok) else 1)
