#!/bin/sh
# The forms of QAVDigest, QAVFileDigest and QAVHmac against the tools
# people check them with: `openssl dgst -binary | base64` and Python's
# base64 module, for every algorithm.
# Usage: forms_test.sh REXX forms.rexx
set -u
rexx=$1 script=$2
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
head -c 1000 /dev/urandom > "$tmp/data"
printf 'abc' >> "$tmp/data"
# The package's name and openssl's for each algorithm; MD4 is in OpenSSL 3's legacy provider.
set -- MD5:md5 MD4:md4 SHA:sha1 SHA256:sha256 SHA512:sha512 SHA224:sha224 SHA384:sha384 \
       SHA512/224:sha512-224 SHA512/256:sha512-256 RIPEMD160:ripemd160 SM3:sm3 \
       SHA3-224:sha3-224 SHA3-256:sha3-256 SHA3-384:sha3-384 SHA3-512:sha3-512
names=
for pair; do names="$names ${pair%%:*}"; done
"$rexx" "$script" "$tmp/data" $names > "$tmp/ours" 2>&1
grep FAIL "$tmp/ours"
fails=0
for pair; do
    ours=${pair%%:*} theirs=${pair#*:}
    for kind in digest hmac; do
        if [ $kind = hmac ]; then
            openssl dgst -provider default -provider legacy -"$theirs" -hmac key -binary "$tmp/data" > "$tmp/bin"
        else
            openssl dgst -provider default -provider legacy -"$theirs" -binary "$tmp/data" > "$tmp/bin"
        fi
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
            { echo "FAIL: python and openssl disagree on base64 for $theirs"; fails=$((fails + 1)); }
        while read -r form want; do
            got=$(awk -v a="$ours" -v k=$kind -v f="$form" '$1 == a && $2 == k && $3 == f { print $4 }' "$tmp/ours")
            if [ "$got" != "$want" ]; then
                echo "FAIL: $ours $kind $form: got '$got', want '$want'"
                fails=$((fails + 1))
            fi
        done < "$tmp/want"
    done
done
[ $fails -eq 0 ] && echo "forms: $# algorithms, 5 forms of digest and HMAC agree with openssl and python"
