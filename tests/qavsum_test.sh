#!/bin/sh
# qavsum against coreutils' md5sum and sha1sum on a set of fixture files,
# and its -c mode on good, changed and missing files.
# Usage: qavsum_test.sh QAVSUM   (with LD_LIBRARY_PATH reaching the library)
set -u
qavsum=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
passed=0 failed=0
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAIL: $*"; }
expect() {  # expect WHAT GOT WANT
    if [ "$2" = "$3" ]; then ok; else bad "$1: got [$2], want [$3]"; fi
}

: > empty
printf 'hello world\n' > 'name with space.txt'
printf 'abc' > abc
perl -e 'print map { chr } ((0 .. 255) x 64, 0, 0, 128, 255)' > binary.bin
head -c 5000000 /dev/urandom > large.bin
printf 'x' > 'back\slash'
files="empty|name with space.txt|abc|binary.bin|large.bin|back\\slash"

for alg in md5 sha1; do
    IFS='|'
    # shellcheck disable=SC2086
    "$qavsum" -a $alg $files > ours.$alg
    # shellcheck disable=SC2086
    ${alg}sum $files > theirs.$alg
    unset IFS
    if cmp -s ours.$alg theirs.$alg; then ok; else bad "$alg differs from ${alg}sum"; diff ours.$alg theirs.$alg; fi
done
expect "md5 is the default" "$("$qavsum" abc)" "900150983cd24fb0d6963f7d28e17f72  abc"
expect "md4" "$("$qavsum" -a md4 abc empty)" "a448017aaf21d8525fc10ae87aa6729d  abc
31d6cfe0d16ae931b73c59d7e0c089c0  empty"
expect "standard input" "$(printf abc | "$qavsum" -a sha1)" "a9993e364706816aba3e25717850c26c9cd0d89d  -"

# -c: good sums pass, and the same output as coreutils' -c.
"$qavsum" -a sha1 -c theirs.sha1 > check.out 2> check.err
expect "-c good: status" "$?" 0
expect "-c good: output" "$(cat check.out)" "$(sha1sum -c theirs.sha1)"
expect "-c good: no warnings" "$(cat check.err)" ""

# A changed file, a missing one, and a malformed line.
printf 'changed' >> abc
rm empty
printf 'not a checksum line\n' >> theirs.md5
"$qavsum" -c theirs.md5 > check.out 2> check.err
expect "-c bad: status" "$?" 1
expect "-c bad: output" "$(cat check.out)" "$(md5sum -c theirs.md5 2>/dev/null)"
grep -q "abc: FAILED$" check.out && ok || bad "-c did not fail the changed file"
grep -q "empty: FAILED open or read" check.out && ok || bad "-c did not report the missing file"
grep -q "WARNING: 1 computed checksum did NOT match" check.err && ok || bad "no mismatch warning"
grep -q "WARNING: 1 listed file could not be read" check.err && ok || bad "no unreadable warning"
grep -q "improperly formatted MD5 checksum line" check.err && ok || bad "no malformed-line warning"

# Options.
"$qavsum" -h > help.out; expect "-h status" "$?" 0
grep -q "^Usage: qavsum" help.out && ok || bad "-h prints no usage"
"$qavsum" -z > opt.out 2> opt.err; expect "unknown option status" "$?" 2
grep -q "^Usage: qavsum" opt.err && ok || bad "unknown option: no usage on stderr"
expect "unknown option: nothing on stdout" "$(cat opt.out)" ""
"$qavsum" -a md2 abc > /dev/null 2>&1; expect "unknown algorithm status" "$?" 2
"$qavsum" nosuchfile > /dev/null 2>&1; expect "missing file status" "$?" 1

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
