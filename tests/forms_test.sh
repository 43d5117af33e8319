#!/bin/sh
# The forms of QAVDigest, QAVFileDigest and QAVHmac against the tools
# people check them with: `openssl dgst -binary | base64` and Python's
# base64 module, for every algorithm; openssl's base64 and Python's are
# set against each other too.
# Usage: forms_test.sh REXX forms.rexx
set -u
rexx=$1 script=$2
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
head -c 1000 /dev/urandom > "$tmp/data"
printf 'abc' >> "$tmp/data"
# The package's name and the reference's for each algorithm: openssl dgst
# (MD4 is in OpenSSL 3's legacy provider), Python's hashlib and zlib, b3sum,
# and cksum and sum for the checksums, whose bytes are the printed sum's.
set -- MD5:md5 MD4:md4 SHA:sha1 SHA256:sha256 SHA512:sha512 SHA224:sha224 SHA384:sha384 \
       SHA512/224:sha512-224 SHA512/256:sha512-256 RIPEMD160:ripemd160 SM3:sm3 \
       SHA3-224:sha3-224 SHA3-256:sha3-256 SHA3-384:sha3-384 SHA3-512:sha3-512 \
       BLAKE2b:py BLAKE2s:py SHAKE128:py SHAKE256:py BLAKE3:b3sum CRC32B:py CRC:cksum BSD:sum SYSV:sum
names=
for pair; do names="$names ${pair%%:*}"; done
"$rexx" "$script" "$tmp/data" $names > "$tmp/ours" 2>&1
grep FAIL "$tmp/ours"
# raw ALGORITHM REFERENCE KIND: the reference's digest (KIND digest) or
# HMAC (KIND hmac, key "key") of the data, as bytes.
raw() {
    case $2 in
    py) python3 - "$1" "$3" "$tmp/data" <<'PY'
import hashlib, sys, zlib
alg, kind, data = sys.argv[1], sys.argv[2], open(sys.argv[3], 'rb').read()
key = b'key' if kind == 'hmac' else b''
out = {'BLAKE2b': lambda: hashlib.blake2b(data, key=key).digest(),
       'BLAKE2s': lambda: hashlib.blake2s(data, key=key).digest(),
       'SHAKE128': lambda: hashlib.shake_128(data).digest(32),
       'SHAKE256': lambda: hashlib.shake_256(data).digest(64),
       'CRC32B': lambda: zlib.crc32(data).to_bytes(4, 'big')}[alg]()
sys.stdout.buffer.write(out)
PY
        ;;
    b3sum)
        if [ "$3" = hmac ]; then
            # A key of other than 32 bytes is BLAKE3's digest of it.
            printf key | b3sum --raw > "$tmp/key32"
            b3sum --raw --keyed "$tmp/data" < "$tmp/key32"
        else
            b3sum --raw "$tmp/data"
        fi ;;
    cksum | sum)
        case $1 in CRC) set -- "$(cksum < "$tmp/data")" 4 ;; BSD) set -- "$(sum -r < "$tmp/data")" 2 ;;
                    *) set -- "$(sum -s < "$tmp/data")" 2 ;; esac
        python3 -c 'import sys; sys.stdout.buffer.write(int(sys.argv[1]).to_bytes(int(sys.argv[2]), "big"))' \
            "${1%% *}" "$2" ;;
    *)
        if [ "$3" = hmac ]; then
            openssl dgst -provider default -provider legacy -"$2" -hmac key -binary "$tmp/data"
        else
            openssl dgst -provider default -provider legacy -"$2" -binary "$tmp/data"
        fi ;;
    esac
}
fails=0
for pair; do
    ours=${pair%%:*} theirs=${pair#*:}
    for kind in digest hmac; do
        case $kind:$ours in hmac:SHAKE* | hmac:CRC* | hmac:BSD | hmac:SYSV) continue ;; esac
        raw "$ours" "$theirs" $kind > "$tmp/bin"
        python3 - "$tmp/bin" > "$tmp/want" <<'PY'
import base64, sys
d = open(sys.argv[1], 'rb').read()
print('hex', d.hex())
print('HEX', d.hex().upper())
print('base64', base64.b64encode(d).decode())
print('base64url', base64.urlsafe_b64encode(d).decode().rstrip('='))
print('binary', d.hex().upper())
PY
        [ "$(openssl base64 -A < "$tmp/bin")" = "$(sed -n 's/^base64 //p' "$tmp/want")" ] ||
            { echo "FAIL: python and openssl disagree on base64 for $ours"; fails=$((fails + 1)); }
        while read -r form want; do
            got=$(awk -v a="$ours" -v k=$kind -v f="$form" '$1 == a && $2 == k && $3 == f { print $4 }' "$tmp/ours")
            if [ "$got" != "$want" ]; then
                echo "FAIL: $ours $kind $form: got '$got', want '$want'"
                fails=$((fails + 1))
            fi
        done < "$tmp/want"
    done
done
[ $fails -eq 0 ] && echo "forms: $# algorithms, 5 forms of digest and HMAC agree with their references and python"
