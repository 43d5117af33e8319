#!/usr/bin/env python3
"""Makes the fuzzers' seeds: seeds/ for the entry fuzzer (fuzz_entry.cpp)
and context-seeds/ for the context fuzzer (fuzz_context.cpp).

Usage: make_seeds.py OUT HELPER...
         writes OUT/seeds and OUT/context-seeds
       make_seeds.py --check DIR HELPER...
         compares what it makes with DIR/seeds and DIR/context-seeds
HELPER is the command of qav_make_context (an emulator's words first in a
cross build): a context is what the package hands a program, so the
package makes it.
"""
import os
import subprocess
import sys
import tempfile

# The entry fuzzer's input: byte 0 the function (row byte0 modulo the
# number of rows in rexx/functions.txt) and argument count (bits 4-5),
# byte 1 the arguments' shape, bytes 2-3 the result buffer (bit 15: none;
# else the size), byte 4, in the
# seeds that have it, the algorithm (0xF0 and up: the message names it),
# then the message. The older seeds have no byte 4: their first message
# byte stands in for it.
def entry(fn, shape, result, message, algorithm=None):
    head = bytes([fn, shape, result >> 8, result & 0xFF])
    if algorithm is not None:
        head += bytes([algorithm])
    return head + message


NAMED = 0xF0  # the algorithm's name is the message

ENTRY_SEEDS = {
    "abc_md5": entry(0x04, 0x02, 0x0100, b"abc"),
    "abc_sha_small_buffer": entry(0x06, 0x02, 0x002C, b"abc"),
    "absent_first": entry(0x08, 0x10, 0x0100, b"abc"),
    "empty_first": entry(0x0D, 0x01, 0x0020, b""),
    "len120_three_args": entry(0x0C, 0x1E, 0x0100, bytes(7 * i % 256 for i in range(120))),
    "len55": entry(0x04, 0x02, 0x0100, bytes(range(55))),
    "len56": entry(0x05, 0x02, 0x0021, bytes(200 + i for i in range(56))),
    "len64": entry(0x06, 0x02, 0x002D, b"a" * 64),
    "no_args": entry(0x00, 0x02, 0x0100, b"x"),
    "null_result": entry(0x05, 0x02, 0x8000, b"hello"),
}
# A name with a length, through each function that takes a name.
for fn, what in ((0x2A, "digest"), (0x24, "file"), (0x3A, "hmac"), (0x2C, "hmac_init"), (0x25, "init")):
    for name in ("BLAKE2b-256", "BLAKE3-24", "SHAKE128-1024"):
        ENTRY_SEEDS["sized_%s_%s" % (what, name.lower().replace("-", "_"))] = entry(fn, 0x08, 0x0064,
                                                                                  name.encode(), NAMED)

def file_name(algorithm):
    """SHA512/224 as SHA512_224, BLAKE2b-256 as BLAKE2b_256."""
    return algorithm.replace("/", "_").replace("-", "_")


# The context seeds: every algorithm of the table, and lengths asked by name, after
# nothing, 3, 63 and 200 bytes (byte i is i mod 256 for the
# Merkle-Damgard digests, "x" for the rest); HMAC contexts after 3 bytes
# of "x" (and the KEPT ones below).
SIZED = ["BLAKE2b-256", "BLAKE3-64", "SHAKE128-512"]
# The table's first rows, in its order: the Merkle-Damgard digests.
MERKLE_DAMGARD = ["MD5", "MD4", "SHA", "SHA256", "SHA512", "SHA224", "SHA384", "SHA512/224", "SHA512/256",
                  "RIPEMD160", "SM3"]
HMAC_MERKLE_DAMGARD = MERKLE_DAMGARD[:9]  # RIPEMD-160 and SM3 came later, with no HMAC seeds
HMAC_OTHERS = ["SHA3-224", "SHA3-256", "SHA3-384", "SHA3-512", "BLAKE2b", "BLAKE2b-256", "BLAKE2s", "BLAKE3",
               "BLAKE3-64"]
# The HMAC seeds' key. The first nine algorithms' HMAC seeds were made by
# an earlier version under a key not written down: they stay as that
# version made them (contexts it wrote, which this one must still read),
# and the script neither makes nor compares them.
HMAC_KEY = b"key"
KEPT = {"HMAC_%s_%d" % (file_name(a), n) for a in HMAC_MERKLE_DAMGARD for n in (0, 3, 200)}
# cksum's CRC after nothing and after 3 bytes were committed as two
# contexts back to back, which the decoder must refuse: kept so.
TWICE = {"CRC_empty", "CRC_3"}


def table_names(helper):
    """Every algorithm of the package's table, in its order, as the helper lists them."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "names")
        subprocess.run(helper + ["--list", path], check=True)
        with open(path) as f:
            return [line.strip() for line in f if line.strip()]


def context_seeds(algorithms):
    """(file name, algorithm, data, key or None, copies)"""
    for algorithm in algorithms + SIZED:
        for n in (None, 3, 63, 200):
            name = "%s_%s" % (file_name(algorithm), "empty" if n is None else n)
            data = bytes(i % 256 for i in range(n or 0)) if algorithm in MERKLE_DAMGARD else b"x" * (n or 0)
            yield name, algorithm, data, None, 2 if name in TWICE else 1
    for algorithm in HMAC_OTHERS:
        yield "HMAC_%s_3" % file_name(algorithm), algorithm, b"xxx", HMAC_KEY, 1


def make(out, helper):
    os.makedirs(os.path.join(out, "seeds"), exist_ok=True)
    os.makedirs(os.path.join(out, "context-seeds"), exist_ok=True)
    for name, data in ENTRY_SEEDS.items():
        with open(os.path.join(out, "seeds", name), "wb") as f:
            f.write(data)
    for name, algorithm, data, key, copies in context_seeds(table_names(helper)):
        path = os.path.join(out, "context-seeds", name)
        command = helper + [path, algorithm, data.hex()] + ([key.hex()] if key is not None else [])
        subprocess.run(command, check=True)
        if copies > 1:
            with open(path, "rb") as f:
                one = f.read()
            with open(path, "wb") as f:
                f.write(one * copies)


def compare(made, committed):
    """The differences between two trees of seeds, as lines."""
    problems = []
    for sub in ("seeds", "context-seeds"):
        a, b = os.path.join(made, sub), os.path.join(committed, sub)
        names_a, names_b = set(os.listdir(a)), set(os.listdir(b))
        for n in sorted(names_b - names_a - KEPT):
            problems.append("%s/%s: committed, not made by the script" % (sub, n))
        for n in sorted(names_a - names_b):
            problems.append("%s/%s: made by the script, not committed" % (sub, n))
        for n in sorted(names_a & names_b):
            with open(os.path.join(a, n), "rb") as f, open(os.path.join(b, n), "rb") as g:
                if f.read() != g.read():
                    problems.append("%s/%s: differs from the committed one" % (sub, n))
    return problems


def main(argv):
    if len(argv) >= 3 and argv[0] == "--check":
        with tempfile.TemporaryDirectory() as tmp:
            make(tmp, argv[2:])
            problems = compare(tmp, argv[1])
        for p in problems:
            print("FAIL: " + p)
        print("%d seeds checked" % (len(ENTRY_SEEDS) + len(list(context_seeds(table_names(argv[2:]))))))
        return 1 if problems else 0
    if len(argv) >= 2 and argv[0] != "--check":
        make(argv[0], argv[1:])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
