#!/bin/sh
# qavsum against coreutils: every row of the table below runs qavsum and
# md5sum/sha1sum/cksum with the same arguments and standard input, and
# compares standard output, standard error (program name replaced) and
# exit status byte for byte. Then what a table row cannot show: FIFOs,
# /proc, constant memory on a large stdin, MD4, help and version, and -c
# over the installed Debian packages' md5sums.
# Usage: qavsum_test.sh QAVSUM   (with LD_LIBRARY_PATH reaching the library)
set -u
qavsum=$1
case $qavsum in /*) ;; *) qavsum=$PWD/$qavsum ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"           # the unreadable-file rows run as nobody
cd "$work" || exit 1
passed=0 failed=0 skipped=0
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAIL: $*"; }
skip() { skipped=$((skipped + 1)); echo "skipped: $*"; }
expect() {  # expect WHAT GOT WANT
    if [ "$2" = "$3" ]; then ok; else bad "$1: got [$2], want [$3]"; fi
}

# --- fixtures ----------------------------------------------------------
NL=$(printf 'new\nline')
CR=$(printf 'cr\rname')
TAB=$(printf 'tab\tname')
PIPE='a|b'
: > empty
printf 'abc' > abc
printf 'hello world\n' > 'name with space.txt'
perl -e 'print map { chr } ((0 .. 255) x 64, 0, 0, 128, 255)' > binary.bin
head -c 3000000 /dev/urandom > large.bin
printf 'x' > 'back\slash'
printf 'n' > "$NL"
printf 'r' > "$CR"
printf 't' > "$TAB"
printf 'c' > changed
mkdir dir
echo secret > locked
chmod 000 locked
FILES="empty abc 'name with space.txt' binary.bin large.bin 'back\\slash' \"\$NL\" \"\$CR\" \"\$TAB\""
eval "md5sum $FILES" > good.md5
eval "sha1sum $FILES" > good.sha1
eval "md5sum --tag $FILES" > tags.md5
eval "sha1sum --tag $FILES" > tags.sha1
cat tags.md5 tags.sha1 > mixed.tags
cp good.md5 stdin               # names Regina would take for its own streams
cp good.md5 '<stdin>'
sed 's/$/\r/' good.md5 > crlf.md5
HA=$(md5sum < abc | cut -c1-32)
HE=$(md5sum < empty | cut -c1-32)
HX=$(md5sum < 'back\slash' | cut -c1-32)
HN=$(md5sum < "$NL" | cut -c1-32)
HR=$(md5sum < "$CR" | cut -c1-32)
UA=$(echo "$HA" | tr a-f A-F)
SA=$(sha1sum < abc | cut -c1-40)
TB=$(printf '\t')
# Every way a line can be good, changed, missing or malformed.
{
    printf '%s  abc\n# a comment\n\n' "$HA"
    printf '%s  changed\n%s  missing\n%s  dir\n' "$HA" "$HA" "$HA"
    printf 'not a checksum line\n%s abc\n' "$HA"
    printf ' %s %s  abc\n%s%sabc\n%s%s abc\n' "$TB" "$HA" "$HA" "$TB" "$HA" "$TB"
    printf '%s  abc\n%s  abc\r\n%s *abc\n' "$UA" "$HA" "$HA"
    printf 'MD5 (abc) = %s\nMD5(abc)=%s\nMD5 (abc) =  %s%s\n' "$HA" "$HA" "$TB" "$HA"
    printf 'MD5 (abc) = %s0\nMD5  (abc) = %s\nMD5 (abc) = %s \n' "$HA" "$HA" "$HA"
    printf 'MD5 (a)b) = %s\nMD5 () = %s\nMD5 (abc) %s\n' "$HA" "$HA" "$HA"
    printf '%s  abc\n%s   abc\n%s  \n%s  *abc\n' "${HA%?}" "$HA" "$HA" "$HA"
    printf 'MD5 (abc) = %s\nSHA1 (abc) = %s\n' "$SA" "$HA"
    printf '%s  abc' "$HA"
} > bad.md5
{
    printf '%s  abc\n%s  changed\n%s abc\n%s  abc\n' "$SA" "$SA" "$SA" "${SA%?}"
    printf 'SHA1 (abc) = %s\nSHA1 (abc) = %s\nMD5 (abc) = %s\n' "$SA" "$HA" "$SA"
} > bad.sha1
# Escaped names: only \\, \n and \r undo; a name with a newline shows escaped.
{
    printf '\\%s  back\\\\slash\n\\%s  new\\nline\n\\%s  cr\\rname\n' "$HX" "$HN" "$HR"
    printf '\\%s  a\\qb\n\\%s  abc\\\n\\%s  abc\n' "$HA" "$HA" "$HA"
    printf '\\MD5 (back\\\\slash) = %s\n \\%s  abc\n\\\\%s  abc\n' "$HX" "$HA" "$HA"
    printf '\\MD5 (new\\nline) = %s\n\\MD5 (a\\b) = %s\n' "$HN" "$HA"
} > esc.md5
# "hex name" with one blank (BSD md5 -r): the first such line decides for the run.
printf '%s abc\n%s  abc\n%s empty\n' "$HA" "$HA" "$HE" > rev.md5
# A NUL ends a name or a digest, as in C.
printf '%s  abc\000junk\n%s\000 abc\nMD5 (abc) = %s\000junk\n%s  e\000\n' "$HA" "$HA" "$HA" "$HA" > nul.md5
printf '%s  -\n' "$HA" > dash.md5
printf 'junk\n' > junk.md5
printf '%s  missing\nMD5 (gone) = %s\n' "$HA" "$HA" > missing.md5
{ cat missing.md5; printf '%s  abc\n' "$HA"; } > somemissing.md5
# Lines across the 4 KiB pieces qavsum reads, and one line longer than many.
i=0
while [ $i -lt 300 ]; do
    n=$(printf "f%03d%$((i * 7 % 250))s" $i '' | tr ' ' x)
    printf '%s' $i > "$n"
    i=$((i + 1))
done
md5sum f[0-9]* > many.md5
printf '%s  %s\n' "$HA" "$(head -c 9000 /dev/zero | tr '\0' y)" >> many.md5
printf '%s  abc\n' "$HA" >> many.md5

# Names in error messages, quoted as coreutils quotes them.
QNAMES="'a b' \"it's\" 'a:b' '#x' 'x#' '~x' 'x~' '{' '{}' 'a=b' 'a?b' 'a\\b' '' \"\$PIPE\" \
 \"\$TAB\" \"\$NL\" \"\$CR\" '\$x' '\`x\`' 'a!b' '\"q\"' \"it's!\" \"'\" \"it's:@%+,._]\" \
 \"\$(printf 'x\\001y\\177')\" \"\$(printf \"it's\\303\")\" \"\$(printf \"\\tit's\")\" \
 \"\$(printf \"it's\\tx\")\" \"\$(printf '\\303\\251t\\303\\251')\" \"\$(printf 'a\\303\\251 b')\" \
 \"\$(printf '\\302\\205')\" \"\$(printf '\\342\\200\\250')\" \"\$(printf '\\355\\240\\200')\" \
 \"\$(printf '\\303')\" \"\$(printf '\\377x')\" \"\$(printf 'e\\314\\201')\" \
 \"\$(printf '\\360\\237\\230\\200')\" \"\$(printf '\\357\\277\\277')\" \"\$(printf \"'\\302\\205\")\" \
 \"\$(printf '\\303\\251\\a\\b\\f\\v')\""

# Runs as nobody for the unreadable file; root reads anything.
if [ "$(id -u)" = 0 ]; then
    asnobody="setpriv --reuid=$(id -u nobody) --regid=$(id -g nobody) --clear-groups"
    $asnobody "$qavsum" --version > /dev/null 2>&1 || asnobody=
else
    asnobody=env
fi
utf8=
for l in C.UTF-8 C.utf8; do
    [ "$(LC_ALL=$l locale charmap 2>/dev/null)" = UTF-8 ] && utf8=$l && break
done

# --- the table ----------------------------------------------------------
# The wording and quoting matched are coreutils 9.1's; other versions differ.
version=$(md5sum --version | sed -n '1s/.* //p')
if [ "$version" != 9.1 ]; then
    skip "the table compares with coreutils 9.1; md5sum here is $version"
    table=
else
    table=yes
fi
# ENV | TOOL | QAVSUM'S OWN ARGS | STDIN (pipe:FILE through a pipe) | ARGS
# ENV (- for none) is put before both commands: "nobody" runs both as user
# nobody, "C.UTF-8" in a UTF-8 locale. $FILES and $QNAMES stand for the lists.
row=0
compare() {
    row=$((row + 1))
    envp=$1 tool=$2 ours=$3 in=$4 args=$5
    for m in FILES QNAMES; do
        eval "list=\$$m"
        while :; do
            case $args in *"\$$m"*) args="${args%%\$$m*}$list${args#*\$$m}" ;; *) break ;; esac
        done
    done
    case $envp in
        -) envp= ;;
        *nobody*)
            [ -n "$asnobody" ] || { skip "row $row: cannot run as nobody: $args"; return; }
            envp=$asnobody ;;
        *C.UTF-8*)
            [ -n "$utf8" ] || { skip "row $row: no UTF-8 locale"; return; }
            envp="env LC_ALL=$utf8" ;;
    esac
    pipe=
    case $in in pipe:*) pipe=${in#pipe:} in=/dev/null ;; esac
    if [ -n "$pipe" ]; then
        eval "cat \"\$pipe\" | $envp $tool $args" > ref.out 2> ref.err
        ref_rc=$?
        eval "cat \"\$pipe\" | $envp \"\$qavsum\" $ours $args" > our.out 2> our.err
        our_rc=$?
    else
        eval "$envp $tool $args" < "$in" > ref.out 2> ref.err
        ref_rc=$?
        eval "$envp \"\$qavsum\" $ours $args" < "$in" > our.out 2> our.err
        our_rc=$?
    fi
    sed "s/^$tool: /qavsum: /; s/^Try '$tool --help'/Try 'qavsum --help'/" ref.err > ref.err2
    if grep -q ': eval: ' ref.err our.err; then bad "row $row: the row's own shell words are wrong"; return; fi
    if cmp -s ref.out our.out && cmp -s ref.err2 our.err && [ "$ref_rc" = "$our_rc" ]; then
        ok
    else
        bad "row $row: $tool $args (qavsum $ours): status $our_rc, want $ref_rc"
        diff ref.out our.out | cat -A | head -20
        diff ref.err2 our.err | cat -A | head -20
    fi
}
while IFS='|' read -r envp tool ours in args; do
    case $envp in '#'*|'') continue ;; esac
    [ -n "$table" ] || continue
    compare "$envp" "$tool" "$ours" "$in" "$args"
done <<'EOF'
# Printing sums.
-|md5sum||/dev/null|$FILES
-|sha1sum|-a sha1|/dev/null|$FILES
-|sha1sum|--algorithm=SHA1|/dev/null|abc empty
-|sha1sum|--alg sha1|/dev/null|abc
-|sha1sum|-asha1|/dev/null|abc
-|sha1sum|-ta sha1|/dev/null|abc
-|sha1sum|-wa SHA1|/dev/null|-c good.sha1
-|md5sum||/dev/null|-b $FILES
-|md5sum||/dev/null|-t abc
-|md5sum||/dev/null|--tag $FILES
-|sha1sum|-a sha1|/dev/null|--tag $FILES
-|md5sum||/dev/null|-z $FILES
-|md5sum||/dev/null|-z --tag $FILES
-|md5sum||/dev/null|-t --tag abc
-|md5sum||/dev/null|--bin abc -- -b
-|md5sum||/dev/null|abc -b --text
env POSIXLY_CORRECT=1|md5sum||/dev/null|abc -b
# Standard input: "-", no file at all, twice, a pipe, a directory.
-|md5sum||abc|-
-|md5sum||abc|
-|md5sum||abc|- -
-|md5sum||binary.bin|-b --tag -
-|sha1sum|-a sha1|large.bin|
-|md5sum||pipe:large.bin|
-|md5sum||dir|-
# Files that cannot be read; the others are still done.
-|md5sum||/dev/null|abc dir missing abc
nobody|md5sum||/dev/null|locked abc
-|md5sum||/dev/null|/proc/version /proc/cmdline /dev/null
env LC_ALL=C|md5sum||/dev/null|-- $QNAMES
C.UTF-8|md5sum||/dev/null|-- $QNAMES
# Options coreutils refuses.
-|md5sum||/dev/null|-x abc
-|md5sum||/dev/null|--foo
-|md5sum||/dev/null|--foo=bar
-|md5sum||/dev/null|--st
-|md5sum||/dev/null|--t
-|md5sum||/dev/null|--check=1
-|md5sum||/dev/null|-cx
-|md5sum||/dev/null|--foo --help
-|md5sum||/dev/null|--stat
-|md5sum||/dev/null|--quiet
-|md5sum||/dev/null|-w
-|md5sum||/dev/null|--strict
-|md5sum||/dev/null|--ignore-missing
-|md5sum||/dev/null|--status --quiet --warn
-|md5sum||/dev/null|--tag -c good.md5
-|md5sum||/dev/null|-b -c good.md5
-|md5sum||/dev/null|-c -t good.md5
-|md5sum||/dev/null|--tag -t abc
-|md5sum||/dev/null|-z -c good.md5
-|md5sum||/dev/null|-cbz good.md5
-|md5sum||/dev/null|--tag -t -c -z
-|md5sum||/dev/null|--ignore-missing --strict --quiet
-|cksum||/dev/null|-a
-|cksum||/dev/null|--algorithm
# Checking.
-|md5sum||/dev/null|-c good.md5
-|md5sum||/dev/null|-c stdin '<stdin>'
-|sha1sum|-a sha1|/dev/null|-c good.sha1
-|md5sum||/dev/null|-c crlf.md5
-|md5sum||/dev/null|-c bad.md5
-|md5sum||/dev/null|-c --warn bad.md5
-|md5sum||/dev/null|--quiet -c bad.md5
-|md5sum||/dev/null|-c bad.md5 --status
-|md5sum||/dev/null|-c --strict bad.md5
-|md5sum||/dev/null|-c -w --strict bad.md5
-|md5sum||/dev/null|-c --quiet --warn bad.md5
-|md5sum||/dev/null|-c -w --status bad.md5
-|md5sum||/dev/null|-c --ignore-missing bad.md5
-|sha1sum|-a sha1|/dev/null|-c -w bad.sha1
-|md5sum||/dev/null|-c -w esc.md5
-|md5sum||/dev/null|-c --status esc.md5
-|md5sum||/dev/null|-c -w rev.md5
-|md5sum||/dev/null|-c -w rev.md5 good.md5
-|md5sum||/dev/null|-c -w good.md5 rev.md5
-|md5sum||/dev/null|-c -w nul.md5
-|md5sum||/dev/null|-c -w many.md5
-|md5sum||/dev/null|-c --quiet many.md5
# The checksum file on standard input, and "-" named in one.
-|md5sum||good.md5|-c
-|md5sum||good.md5|-c -
-|md5sum||abc|-c dash.md5
-|md5sum||dash.md5|-c -w -
-|md5sum||junk.md5|-c -
-|md5sum||dir|-c
# Checksum files that are missing, unreadable, a directory, or hold nothing.
-|md5sum||/dev/null|-c junk.md5
-|md5sum||/dev/null|-c --status junk.md5 good.md5
-|md5sum||/dev/null|-c missing good.md5 dir
nobody|md5sum||/dev/null|-c locked
-|md5sum||/dev/null|-c --ignore-missing missing.md5
-|md5sum||/dev/null|-c --ignore-missing --status missing.md5
-|md5sum||/dev/null|-c --ignore-missing --quiet somemissing.md5
-|md5sum||/dev/null|-c --ignore-missing empty
# BSD lines name their own algorithm.
-|sha1sum||/dev/null|-c tags.sha1
-|md5sum|-a sha1|/dev/null|-c tags.md5
-|cksum||/dev/null|-c mixed.tags
-|cksum|-a sha1|/dev/null|--quiet -c mixed.tags
EOF

# --- beyond the table ------------------------------------------------------
# A FIFO, read as it is written; and a checksum file that is a FIFO.
# The writers give up after a minute, so a qavsum that never opens the FIFO cannot hang the test.
mkfifo fifo
timeout 60 sh -c 'cat large.bin > fifo' > /dev/null 2>&1 &
expect "FIFO" "$("$qavsum" fifo 2>&1)" "$(md5sum < large.bin | sed 's/-$/fifo/')"
timeout 60 sh -c "md5sum abc 'back\\slash' > fifo" > /dev/null 2>&1 &
expect "-c of a FIFO" "$("$qavsum" -c fifo 2>&1)" "abc: OK
back\\slash: OK"

# Constant memory: a stdin far larger than the address space allowed.
want=$(head -c 700M /dev/zero | md5sum)
case ${LD_PRELOAD:-} in
    *asan*) got=$(head -c 700M /dev/zero | "$qavsum") ;;
    *) got=$( (ulimit -v 262144; head -c 700M /dev/zero | "$qavsum") 2>&1) ;;
esac
expect "700 MiB on stdin in 256 MiB of memory" "$got" "$want"

# MD4, which coreutils lacks: RFC 1320's vectors, and MD4 BSD lines in -c.
expect "md4" "$("$qavsum" -a md4 abc empty)" "a448017aaf21d8525fc10ae87aa6729d  abc
31d6cfe0d16ae931b73c59d7e0c089c0  empty"
"$qavsum" -a MD4 --tag abc empty > md4.tags
printf 'MD4 (abc) = %s\n' "$HA" >> md4.tags
"$qavsum" -c md4.tags > our.out 2> our.err
expect "-c of MD4 lines: status" "$?" 1
expect "-c of MD4 lines" "$(cat our.out our.err)" "abc: OK
empty: OK
abc: FAILED
qavsum: WARNING: 1 computed checksum did NOT match"

# Help, version and an unknown algorithm.
"$qavsum" --help > help.out 2>&1
expect "--help status" "$?" 0
"$qavsum" -h abc > h.out 2>&1
expect "-h is --help" "$(cat h.out)" "$(cat help.out)"
missing=
for o in -a, --algorithm -b, --binary -c, --check --tag -t, --text -z, --zero --ignore-missing \
         --quiet --status --strict -w, --warn -h, --help --version; do
    grep -q -- "$o" help.out || missing="$missing $o"
done
expect "--help lists every option" "$missing" ""
expect "--version" "$("$qavsum" --ver | head -1)" "qavsum (QAVFUNC) 1.0.0"
"$qavsum" -a md2 abc > opt.out 2> opt.err
expect "unknown algorithm: status" "$?" 1
expect "unknown algorithm: message" "$(cat opt.out opt.err)" "qavsum: unknown algorithm 'md2' (md5, md4 or sha1)
Try 'qavsum --help' for more information."

# -c over every installed Debian package's md5sums, run from /, both at once.
if ls /var/lib/dpkg/info/*.md5sums > /dev/null 2>&1; then
    cat /var/lib/dpkg/info/*.md5sums > all.md5
    (cd / && md5sum -c "$work/all.md5" > "$work/dpkg.ref.out" 2> "$work/dpkg.ref.err"; echo $? > "$work/dpkg.ref.rc") &
    (cd / && "$qavsum" -c "$work/all.md5" > "$work/dpkg.our.out" 2> "$work/dpkg.our.err"; echo $? > "$work/dpkg.our.rc")
    wait
    sed 's/^md5sum: /qavsum: /' dpkg.ref.err > dpkg.ref.err2
    if cmp -s dpkg.ref.out dpkg.our.out && cmp -s dpkg.ref.err2 dpkg.our.err && cmp -s dpkg.ref.rc dpkg.our.rc; then
        ok
    else
        bad "-c over $(wc -l < all.md5) dpkg md5sums differs from md5sum -c"
        diff dpkg.ref.out dpkg.our.out | head
        diff dpkg.ref.err2 dpkg.our.err | head
    fi
else
    skip "no /var/lib/dpkg/info/*.md5sums"
fi

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
