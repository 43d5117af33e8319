#!/bin/sh
# qavsum against coreutils: every row of the table below runs qavsum and
# md5sum/sha1sum/sha224sum/sha256sum/sha384sum/sha512sum/cksum with the
# same arguments and standard input, and compares standard output,
# standard error (program name replaced) and exit status byte for byte.
# Then what a table row cannot show: FIFOs, /proc, constant memory on a
# large stdin, MD4, RIPEMD-160, the one-string command line, help and version, and -c
# over the installed Debian packages' md5sums.
# Usage: qavsum_test.sh QAVSUM [INTERPRETER]   (with LD_LIBRARY_PATH reaching the library)
# QAVSUM alone runs as a command (its #! line: Regina's -a, a word per
# argument). With INTERPRETER (ooRexx's rexx, or regina) every run is
# "INTERPRETER QAVSUM 'ONE STRING'": the interpreter hands qavsum its
# command line as one string, so the words are quoted for qavsum's own
# splitting and names with blanks, quotes or newlines must arrive whole.
set -u
prog=$1 interp=${2:-}
case $prog in /*) ;; *) prog=$PWD/$prog ;; esac
. "$(cd "$(dirname "$0")" && pwd)/public_copy.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"           # the unreadable-file rows run as nobody
cd "$work" || exit 1
# Nobody may not reach the checkout or the build (a home directory of mode
# 700): run as root, every run takes copies of qavsum and of the library,
# kept in $work.
if [ "$(id -u)" = 0 ]; then
    public_copy "$prog" qavsum
    cp "${prog%/*}/qavsum.rexx" pub/ && chmod a+r pub/qavsum.rexx
    prog=$work/pub/qavsum
    LD_LIBRARY_PATH=$work/pub/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
    export LD_LIBRARY_PATH
fi

# shq WORD: WORD in '...' for a shell or qavsum's own splitting ('"'"' for a
# quote in it); plain words stay bare, so both kinds are split. Kept as
# text, for the wrapper below.
SHQ=$(cat <<'EOF'
shq() {
    case $1 in
        *[!A-Za-z0-9_./=,+@%:-]*|'') ;;
        *) printf '%s' "$1"; return ;;
    esac
    q= r=$1
    while :; do
        case $r in
            *\'*) pre=${r%%\'*} q=$q$pre\'\"\'\"\' r=${r#*\'} ;;
            *) break ;;
        esac
    done
    printf "'%s'" "$q$r"
}
EOF
)
eval "$SHQ"
if [ -n "$interp" ]; then
    # A command, so that env, setpriv and the FIFO rows run it as they run qavsum.
    qavsum=$work/qavsum-one
    {
        echo '#!/bin/sh'
        printf '%s\n' "$SHQ"
        echo 's='
        echo 'for w do s="$s $(shq "$w")"; done'
        printf 'exec %s %s "${s# }"\n' "$(shq "$interp")" "$(shq "$prog")"
    } > "$qavsum"
    chmod 755 "$qavsum"
else
    qavsum=$prog
fi
passed=0 failed=0 skipped=0
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAIL: $*"; }
skip() { skipped=$((skipped + 1)); echo "skipped: $*"; }
expect() {  # expect WHAT GOT WANT
    if [ "$2" = "$3" ]; then ok; else bad "$1: got [$2], want [$3]"; fi
}

numbered() {  # numbered COUNT FORMAT: files 0 to COUNT-1, each holding its number, named by printf FORMAT
    i=0
    while [ $i -lt "$1" ]; do
        printf '%s' "$i" > "$(printf "$2" $i)"
        i=$((i + 1))
    done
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
printf 'q' > 'say "hi"'
mkdir dir
ln -s dir dirlink
echo secret > locked
chmod 000 locked
FILES="empty abc 'name with space.txt' binary.bin large.bin 'back\\slash' \"\$NL\" \"\$CR\" \"\$TAB\""
eval "md5sum $FILES" > good.md5
eval "sha1sum $FILES" > good.sha1
eval "md5sum --tag $FILES" > tags.md5
eval "sha1sum --tag $FILES" > tags.sha1
cat tags.md5 tags.sha1 > mixed.tags
for a in sha224 sha256 sha384 sha512; do
    eval "${a}sum $FILES" > good.$a
    eval "${a}sum --tag $FILES" > tags.$a
done
cat tags.md5 tags.sha256 tags.sha1 tags.sha384 tags.sha512 tags.sha224 > all.tags
# SM3: cksum -a sm3 prints BSD lines, and --untagged the bare ones.
eval "cksum -a sm3 $FILES" > tags.sm3
eval "cksum -a sm3 --untagged $FILES" > good.sm3
cp good.md5 stdin               # names Regina would take for its own streams
cp good.md5 '<stdin>'
cp good.md5 'STDIN:'            # ooRexx's
cp good.md5 STDERR
cp good.md5 '~'                 # ooRexx's own name for the home directory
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
# SHA-2 lines of the wrong length or tag, for each: O is another tag of
# the family, of another length.
for a in sha224 sha256 sha384 sha512; do
    H=$("${a}sum" < abc | cut -d" " -f1)
    T=$(echo "$a" | tr a-z A-Z)
    case $a in sha224) O=SHA256 ;; sha256) O=SHA512 ;; sha384) O=SHA512 ;; *) O=SHA256 ;; esac
    {
        printf '%s  abc\n%s  changed\n%s abc\n%s  abc\n%s0  abc\n' "$H" "$H" "$H" "${H%?}" "$H"
        printf '%s (abc) = %s\n%s(abc)=%s\n%s (abc) = %s\n' "$T" "$H" "$T" "$H" "$T" "$HA"
        printf '%s (abc) = %s\nMD5 (abc) = %s\n%s (abc) = %s\n' "$T" "${H%?}" "$H" "$O" "$H"
        printf '%s  abc\n%s  abc\n' "$(printf '%s' "$H" | tr a-f A-F)" "$SA"
    } > bad.$a
done
# SM3 lines of the wrong length, tag or digest, bare and BSD-style.
H3=$(cksum -a sm3 --untagged < abc | cut -d" " -f1)
{
    printf '%s  abc\n%s  changed\n%s abc\n%s  abc\n%s0  abc\n' "$H3" "$H3" "$H3" "${H3%?}" "$H3"
    printf 'SM3 (abc) = %s\nSM3(abc)=%s\nSM3 (abc) = %s\nSM3 (abc) = %s\n' "$H3" "$H3" "$HA" "${H3%?}"
    printf 'SM3 (changed) = %s\n%s  abc\n' "$H3" "$(printf '%s' "$H3" | tr a-f A-F)"
} > bad.sm3
# BLAKE2b lines as b2sum and cksum -a blake2b write them, at several
# lengths, and lines of lengths cksum refuses.
B5=$(b2sum < abc | cut -c1-128) B2=$(b2sum -l 256 < abc | cut -c1-64) B1=$(b2sum -l 8 < abc | cut -c1-2)
{
    eval "cksum -a blake2b $FILES"
    eval "cksum -a blake2b -l 256 $FILES"
    printf 'BLAKE2b-512 (abc) = %s\nBLAKE2b-8 (abc) = %s\nBLAKE2b-256(abc)= %s\n' "$B5" "$B1" "$B2"
    printf 'BLAKE2b-+8 (abc) = %s\nBLAKE2b (abc) = %s\nBLAKE2b-0 (abc) = %s\n' "$B1" "$B2" "$B5"
    printf 'BLAKE2b-7 (abc) = %s\nBLAKE2b-520 (abc) = %s\nBLAKE2b-08 (abc) = %s\n' "$B1" "$B5" "$B1"
    printf 'BLAKE2b-256 (abc) = %s\nBLAKE2b- (abc) = %s\nBLAKE2B (abc) = %s\n' "$B5" "$B2" "$B5"
    printf 'blake2b (abc) = %s\nBLAKE2b-256 (changed) = %s\n' "$B5" "$B2"
} > tags.b2
{
    eval "b2sum $FILES"
    eval "b2sum -l 128 $FILES"
    printf '%s  abc\n%s  abc\n%s0  abc\n%s  abc\n%s  changed\n' "$B1" "$B2" "$B2" "${B5}00" "$B2"
} > good.b2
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
# ENV | TOOL | QAVSUM'S OWN ARGS | STDIN (pipe:FILE through a pipe, closed: none) | ARGS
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
    pipe= closed=
    case $in in pipe:*) pipe=${in#pipe:} in=/dev/null ;; closed) closed=1 ;; esac
    if [ -n "$closed" ]; then
        eval "$envp $tool $args" <&- > ref.out 2> ref.err
        ref_rc=$?
        eval "$envp \"\$qavsum\" $ours $args" <&- > our.out 2> our.err
        our_rc=$?
    elif [ -n "$pipe" ]; then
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
    t=${tool%% *}
    sed "s/^$t: /qavsum: /; s/^Try '$t --help'/Try 'qavsum --help'/" ref.err > ref.err2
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
-|sha256sum|-a sha256|/dev/null|$FILES
-|sha512sum|-a sha512|/dev/null|$FILES
-|sha256sum|--algorithm=SHA256|/dev/null|abc empty
-|sha512sum|-asha512|/dev/null|abc
-|sha256sum|--alg sha256|/dev/null|-b --tag $FILES
-|sha512sum|-a sha512|/dev/null|--tag $FILES
-|sha512sum|-a sha512|/dev/null|-z $FILES
-|sha224sum|-a sha224|/dev/null|$FILES
-|sha384sum|-a sha384|/dev/null|$FILES
-|sha224sum|--algorithm=SHA224|/dev/null|--tag $FILES
-|sha384sum|-a SHA384|/dev/null|-b --tag $FILES
-|sha384sum|-asha384|/dev/null|-z $FILES
# SM3, as cksum -a sm3 prints it: BSD lines only.
-|cksum||/dev/null|-a sm3 $FILES
-|cksum||/dev/null|-a sm3 -z $FILES
-|cksum||/dev/null|--algorithm=sm3 --tag abc empty
-|cksum||/dev/null|-asm3 -- -a abc
# BLAKE2b as b2sum and cksum -a blake2b print it: bare lines by default,
# as b2sum; -l; the lengths cksum refuses, with LC_ALL=C for its quotes.
-|b2sum|-a blake2b|/dev/null|$FILES
-|b2sum|-a BLAKE2b|/dev/null|-l 256 $FILES
-|b2sum|-a blake2b|/dev/null|--length=8 -z abc
-|b2sum|-a blake2b|pipe:large.bin|-l 128
-|cksum||/dev/null|-a blake2b --tag $FILES
-|cksum||/dev/null|-a blake2b --tag -l 256 $FILES
-|cksum||/dev/null|-a blake2b --tag -l 512 -l 0 abc
-|cksum||/dev/null|-a blake2b --untagged -l 160 abc empty
-|cksum||/dev/null|-a blake2b --tag --len 16 -- abc
-|cksum||binary.bin|-a blake2b --tag -l 504 -
env LC_ALL=C|cksum||/dev/null|-a blake2b -l 7 abc
env LC_ALL=C|cksum||/dev/null|-a blake2b -l 520 abc
env LC_ALL=C|cksum||/dev/null|-l 520 -a blake2b abc
env LC_ALL=C|cksum||/dev/null|-a blake2b -l7 -c good.md5
env LC_ALL=C|cksum||/dev/null|-a blake2b -l x abc
env LC_ALL=C|cksum||/dev/null|-a blake2b --length=-8 abc
env LC_ALL=C|cksum||/dev/null|-a blake2b --length= abc
env LC_ALL=C|cksum||/dev/null|-a blake2b -l 16k abc
env LC_ALL=C|cksum||/dev/null|-a blake2b -l 99999999999999999999999 abc
-|cksum||/dev/null|-a blake2b --tag -l ' +16' abc
-|cksum||/dev/null|-a blake2b --tag -l 000000000000000000000000000024 abc
-|cksum||/dev/null|-a blake2b -l
-|cksum||/dev/null|-a blake2b --length
# BLAKE3 as b3sum prints it (its -l counts bytes).
-|b3sum|-a blake3|/dev/null|abc empty binary.bin large.bin
-|b3sum|-a blake3|abc|
-|b3sum --length 16|-a blake3 -l 128|/dev/null|abc binary.bin
-|b3sum --length 1024|-a blake3 -l 8192|/dev/null|abc
# CRC, BSD and SYSV as cksum and sum print them: no name for an implied
# standard input, a name never escaped, --tag and --untagged no matter.
-|cksum|-a crc|/dev/null|$FILES
-|cksum|-a crc|abc|
-|cksum|-a crc|abc|- abc
-|cksum|-a crc|pipe:large.bin|
# (cksum 9.1 prints a directory's CRC as the empty file's and exits 0; qavsum reports
# the read error, as sum and every other algorithm do: no row.)
-|cksum||/dev/null|-a crc --tag abc missing empty
-|cksum||/dev/null|-a crc --untagged -z abc
-|cksum||/dev/null|-a bsd $FILES
-|cksum||/dev/null|-a sysv $FILES
-|sum -r|-a bsd|/dev/null|$FILES
-|sum -r|-a bsd|abc|
-|sum -r|-a bsd|pipe:large.bin|-
-|sum -s|-a sysv|/dev/null|$FILES
-|sum -s|-a SYSV|abc|
-|sum -r|-a bsd|/dev/null|abc dir missing
nobody|sum -s|-a sysv|/dev/null|locked abc
-|cksum||/dev/null|-a crc -c good.md5
-|cksum||/dev/null|-c -a bsd good.md5
-|cksum||/dev/null|-a sysv -z -c good.md5
-|cksum||/dev/null|-a crc --tag -c good.md5
# A single name with blanks or quotes stays one word.
-|md5sum||/dev/null|'name with space.txt'
-|md5sum||/dev/null|'say "hi"'
-|md5sum||/dev/null|''
-|sha256sum|-a sha256|/dev/null|"$NL"
# Standard input: "-", no file at all, twice, a pipe, a directory.
-|md5sum||abc|-
-|md5sum||abc|
-|md5sum||abc|- -
-|md5sum||binary.bin|-b --tag -
-|sha1sum|-a sha1|large.bin|
-|md5sum||pipe:large.bin|
-|md5sum||dir|-
-|sha256sum|-a sha256|binary.bin|- abc
-|sha512sum|-a sha512|pipe:large.bin|
-|sha256sum|-a sha256|dir|-
-|sha224sum|-a sha224|pipe:large.bin|
-|sha384sum|-a sha384|binary.bin|- abc
-|cksum||abc|-a sm3
-|cksum||pipe:large.bin|-a sm3 -
-|cksum||dir|-a sm3 - abc
# Files that cannot be read; the others are still done.
-|md5sum||/dev/null|abc dir missing abc
nobody|md5sum||/dev/null|locked abc
-|md5sum||/dev/null|/proc/version /proc/cmdline /dev/null
-|sha512sum|-a sha512|/dev/null|abc dir missing abc
nobody|sha256sum|-a sha256|/dev/null|locked abc
-|sha384sum|-a sha384|/dev/null|abc dir missing abc
nobody|sha224sum|-a sha224|/dev/null|locked abc
-|cksum||/dev/null|-a sm3 abc dir missing abc
nobody|cksum||/dev/null|-a sm3 locked abc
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
-|md5sum||closed|
-|md5sum||closed|-c
-|md5sum||closed|- abc
-|md5sum||/dev/null|-c STDIN: STDERR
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
-|sha256sum|-a sha256|/dev/null|-c good.sha256
-|sha512sum|-a sha512|/dev/null|-c good.sha512
-|sha256sum|-a sha256|/dev/null|-c -w bad.sha256
-|sha512sum|-a sha512|/dev/null|-c -w bad.sha512
-|sha256sum|-a sha256|/dev/null|-c --strict --quiet bad.sha256
-|sha512sum|-a sha512|/dev/null|-c --status bad.sha512
-|sha512sum|-a sha512|/dev/null|-c -w good.sha256
-|sha224sum|-a sha224|/dev/null|-c good.sha224
-|sha384sum|-a sha384|/dev/null|-c good.sha384
-|sha224sum|-a sha224|/dev/null|-c -w bad.sha224
-|sha384sum|-a sha384|/dev/null|-c -w bad.sha384
-|sha384sum|-a sha384|/dev/null|-c --strict --quiet bad.sha384
-|cksum||/dev/null|-a sm3 -c tags.sm3
-|cksum||/dev/null|-a sm3 -c good.sm3
-|cksum||/dev/null|-a sm3 -c -w bad.sm3
-|cksum||/dev/null|-a sm3 -c --strict --quiet bad.sm3
-|cksum||/dev/null|-a sm3 -c --status bad.sm3
-|cksum||tags.sm3|-a sm3 -c
-|cksum||/dev/null|-c tags.sm3
# A longer digest's lines begin with as many hex digits as a shorter one's.
-|sha224sum|-a sha224|/dev/null|-c -w good.sha256
-|sha384sum|-a sha384|/dev/null|-c -w good.sha512
-|sha256sum|-a sha256|/dev/null|-c -w good.sha224
# The checksum file on standard input, and "-" named in one.
-|md5sum||good.md5|-c
-|md5sum||good.md5|-c -
-|md5sum||abc|-c dash.md5
-|md5sum||dash.md5|-c -w -
-|md5sum||junk.md5|-c -
-|sha512sum|-a sha512|good.sha512|-c
-|sha256sum|-a sha256|junk.md5|-c -w -
-|sha384sum|-a sha384|good.sha384|-c
-|md5sum||dir|-c
# Checksum files that are missing, unreadable, a directory, or hold nothing.
-|md5sum||/dev/null|-c junk.md5
-|md5sum||/dev/null|-c --status junk.md5 good.md5
-|md5sum||/dev/null|-c missing good.md5 dir
-|md5sum||dirlink|-c dirlink -
# Names the system resolves part by part, not as ooRexx tidies them.
-|md5sum||/dev/null|-c good.md5/ x/../good.md5 ./dir/..//good.md5 . '~'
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
-|sha256sum|-a sha256|/dev/null|-c tags.sha256
-|sha512sum||/dev/null|-c tags.sha512
-|sha256sum|-a sha512|/dev/null|-c tags.sha256
-|sha224sum|-a sha224|/dev/null|-c tags.sha224
-|sha384sum||/dev/null|-c tags.sha384
-|sha224sum|-a sha384|/dev/null|-c tags.sha224
-|cksum||/dev/null|-c all.tags
-|cksum|-a sha256|/dev/null|-c --ignore-missing all.tags
# BLAKE2b lines: a tag's length picks the digest's; a bare line's hex
# digits give its length, whatever -l says.
-|cksum||/dev/null|-a blake2b -c -w tags.b2
-|cksum|-a md5|/dev/null|-c --strict tags.b2
-|cksum||/dev/null|-a blake2b -l 256 -c -w good.b2
-|b2sum|-a blake2b|/dev/null|-c -w good.b2
-|b2sum|-a blake2b|/dev/null|-l 8 -c --quiet good.b2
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
# A writer that writes as soon as its open returns (the shell's printf,
# its text made first): a reader that opened the FIFO and closed it again
# before its read would let it in and out.
md5sum abc > abc.md5
timeout 60 sh -c 'l=$(cat abc.md5); printf "%s\n" "$l" > fifo' > /dev/null 2>&1 &
expect "-c of a FIFO written at once" "$(timeout 60 "$qavsum" -c fifo 2>&1)" "abc: OK"
# A list past 64 MiB by a name ooRexx would tidy: one long line before a
# good one, read in pieces.
mkdir -p tidy
{ head -c 70000000 /dev/zero | tr '\0' z; echo; md5sum abc; } > long.md5
expect "-c of a 70 MB list by a name with .." "$("$qavsum" -c tidy/../long.md5 2>&1)" "$(md5sum -c tidy/../long.md5 2>&1 | sed 's/^md5sum: /qavsum: /')"
rm -f long.md5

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

# RIPEMD-160, which coreutils lacks: OpenBSD's cksum -a rmd160 lines, the
# paper's vectors, by either name; -c of such lines, and of bad ones.
R1=8eb208f7e05d987a9b044a8e98c6b087f15a0bfc
R0=9c1185a5c5e9fc54612808977ee8f548b2258d31
expect "rmd160" "$("$qavsum" -a rmd160 abc empty)" "RMD160 (abc) = $R1
RMD160 (empty) = $R0"
expect "ripemd160 is rmd160" "$("$qavsum" --algorithm=RIPEMD160 abc)" "RMD160 (abc) = $R1"
expect "rmd160 of standard input" "$("$qavsum" -a rmd160 < abc)" "RMD160 (-) = $R1"
"$qavsum" -a rmd160 "$NL" 'back\slash' > rmd.tags
expect "rmd160 escapes names" "$(cat rmd.tags)" "\\RMD160 (new\\nline) = $(openssl dgst -ripemd160 -r < "$NL" | cut -c1-40)
\\RMD160 (back\\\\slash) = $(openssl dgst -ripemd160 -r < 'back\slash' | cut -c1-40)"
{
    cat rmd.tags
    printf 'RMD160 (abc) = %s\nRMD160 (abc) = %s\nRMD160 (abc) = %s\n' "$R1" "$R0" "${R1%?}"
    printf '%s  abc\n' "$R1"
} > rmd.check
"$qavsum" -c -w rmd.check > our.out 2> our.err
expect "-c of RMD160 lines: status" "$?" 1
expect "-c of RMD160 lines" "$(cat our.out our.err)" "\\new\\nline: OK
back\\slash: OK
abc: OK
abc: FAILED
qavsum: rmd.check: 5: improperly formatted MD5 checksum line
qavsum: rmd.check: 6: improperly formatted MD5 checksum line
qavsum: WARNING: 2 lines are improperly formatted
qavsum: WARNING: 1 computed checksum did NOT match"
expect "-a rmd160 -c of bare lines" "$("$qavsum" -a rmd160 -c rmd.check 2>&1 | tail -3)" "abc: OK
qavsum: WARNING: 1 line is improperly formatted
qavsum: WARNING: 1 computed checksum did NOT match"
"$qavsum" -a rmd160 -t abc > opt.out 2> opt.err
expect "rmd160 lines are BSD lines: no --text" "$?:$(cat opt.out opt.err)" "1:qavsum: --tag does not support --text mode
Try 'qavsum --help' for more information."

# SHA-3, SHAKE and BLAKE2s, which no tool here prints: the digests are
# Python's hashlib, the lines qavsum's own (BSD lines for SHA-3 and SHAKE,
# as cksum -a sha3 prints them; bare ones for BLAKE2s, as b2sum -a blake2s).
py() { python3 -c "import hashlib,sys; d=sys.stdin.buffer.read(); print($1)" < "$2"; }
while IFS='|' read -r a t want; do
    for f in abc binary.bin large.bin; do
        h=$(py "$want" "$f")
        case $t in -) line="$h  $f" ;; *) line="$t ($f) = $h" ;; esac
        expect "-a $a $f" "$("$qavsum" -a $a "$f")" "$line"
        printf '%s\n' "$line" > py.sum
        expect "-c of -a $a $f" "$("$qavsum" -a "${a%% *}" -c py.sum 2>&1)" "$f: OK"
    done
done <<'EOF'
sha3-224|SHA3-224|hashlib.sha3_224(d).hexdigest()
sha3-256|SHA3-256|hashlib.sha3_256(d).hexdigest()
SHA3-384|SHA3-384|hashlib.sha3_384(d).hexdigest()
sha3-512|SHA3-512|hashlib.sha3_512(d).hexdigest()
shake128|SHAKE128|hashlib.shake_128(d).hexdigest(32)
shake256|SHAKE256|hashlib.shake_256(d).hexdigest(64)
shake128 -l 8|SHAKE128-8|hashlib.shake_128(d).hexdigest(1)
shake256 -l 8192|SHAKE256-8192|hashlib.shake_256(d).hexdigest(1024)
blake2s|-|hashlib.blake2s(d).hexdigest()
blake2s -l 128|-|hashlib.blake2s(d,digest_size=16).hexdigest()
blake2s -l 256 --tag|BLAKE2s|hashlib.blake2s(d).hexdigest()
blake2s -l 8 --tag|BLAKE2s-8|hashlib.blake2s(d,digest_size=1).hexdigest()
sha3-256 --untagged|-|hashlib.sha3_256(d).hexdigest()
EOF
# Tags of every kind in one -c run, with no -a; lengths past the largest,
# and a checksum's name, are no tags.
{
    "$qavsum" -a sha3-256 abc
    "$qavsum" -a shake256 -l 1024 abc
    "$qavsum" -a blake3 --tag abc
    "$qavsum" -a blake3 -l 8192 --tag empty
    "$qavsum" -a blake2s -l 248 --tag abc
    printf 'BLAKE2s-264 (abc) = %s\nBLAKE3-8200 (abc) = %s\nCRC (abc) = 1219131554 3\n' "$B2" "$B2"
    printf 'SHA3-256 (abc) = %s\n' "$B2"
} > sized.tags
"$qavsum" -c -w sized.tags > our.out 2> our.err
expect "-c of SHA-3, SHAKE, BLAKE2s and BLAKE3 tags: status" "$?" 1
expect "-c of SHA-3, SHAKE, BLAKE2s and BLAKE3 tags" "$(cat our.out our.err)" "abc: OK
abc: OK
abc: OK
empty: OK
abc: OK
abc: FAILED
qavsum: sized.tags: 6: improperly formatted MD5 checksum line
qavsum: sized.tags: 7: improperly formatted MD5 checksum line
qavsum: sized.tags: 8: improperly formatted MD5 checksum line
qavsum: WARNING: 3 lines are improperly formatted
qavsum: WARNING: 1 computed checksum did NOT match"
# -l for what takes no length; largest lengths; the checksums in raw form.
for a in md5 sha3-256 crc; do
    "$qavsum" -a $a -l 128 abc > our.out 2> our.err
    expect "-a $a -l 128" "$?:$(cat our.out our.err)" \
        "1:qavsum: --length is only supported with --algorithm=blake2b, blake2s, blake3, shake128 or shake256"
done
for p in blake2s:256 blake3:8192 shake128:8192; do
    a=${p%:*} m=${p#*:}
    "$qavsum" -a $a -l $((m + 8)) abc > our.out 2> our.err
    expect "-a $a past its largest" "$?:$(cat our.out our.err)" "1:qavsum: invalid length: '$((m + 8))'
qavsum: maximum digest length for '$("$qavsum" --tag -a $a abc | cut -d' ' -f1)' is $m bits"
done
expect "-a crc --raw: the CRC's big-endian bytes" "$("$qavsum" -a crc --raw abc | od -An -tx1 | tr -d ' ')" \
    "$(printf '%08x' "$(cksum < abc | cut -d' ' -f1)")"
expect "-a bsd --base64: the checksum's text" "$("$qavsum" -a bsd --base64 abc)" "$(sum -r abc)"

# One command string, split by qavsum itself: what Regina without -a and
# ooRexx hand over. TOOL | THE STRING (printf %b escapes) | TOOL'S SHELL
# WORDS; standard input is abc.
one=$interp
[ -n "$one" ] || one=$(sed -n '1s/^#! *\([^ ]*\).*/\1/p' "$prog")
while IFS='|' read -r tool str words; do
    case $tool in '#'*|'') continue ;; esac
    [ -n "$table" ] || continue
    str=$(printf '%bx' "$str") str=${str%x}
    eval "$tool $words" < abc > ref.out 2> ref.err
    ref_rc=$?
    "$one" "$prog" "$str" < abc > our.out 2> our.err
    our_rc=$?
    sed "s/^$tool: /qavsum: /" ref.err > ref.err2
    if cmp -s ref.out our.out && cmp -s ref.err2 our.err && [ "$ref_rc" = "$our_rc" ]; then
        ok
    else
        bad "one string [$str]: status $our_rc, want $ref_rc (as $tool $words)"
        diff ref.out our.out | cat -A | head -10
        diff ref.err2 our.err | cat -A | head -10
    fi
done <<'EOF'
md5sum|-a md5 abc "name with space.txt"|abc 'name with space.txt'
md5sum|  abc \t empty  |abc empty
md5sum|abc\nempty|abc empty
md5sum|'name with space.txt'|'name with space.txt'
md5sum|"it's" 'say "hi"' '"q"'|"it's" 'say "hi"' '"q"'
md5sum|'na'me" with "'space.txt' ab"c"""|'name with space.txt' abc
md5sum|'' ""|'' ''
md5sum|"new\nline" 'tab\tname' "cr\rname"|"$NL" "$TAB" "$CR"
md5sum|back\\slash|'back\slash'
md5sum||
md5sum| \t |
md5sum|-|-
md5sum|-c good.md5 --quiet|-c good.md5 --quiet
sha256sum|-a sha256 --tag abc 'name with space.txt'|--tag abc 'name with space.txt'
sha512sum|--algorithm=sha512 -c good.sha512|-c good.sha512
cksum|-a sm3 abc 'name with space.txt'|-a sm3 abc 'name with space.txt'
b2sum|-a blake2b -l 256 'name with space.txt'|-l 256 'name with space.txt'
cksum|-a crc "new\nline" abc|-a crc "$NL" abc
EOF
expect "no argument at all: standard input" "$("$one" "$prog" < abc 2>&1)" "$(md5sum < abc)"
printf '%s\n' "qavsum: unmatched \" in the command line" "Try 'qavsum --help' for more information." > want.err
"$one" "$prog" 'abc "name with' > our.out 2> our.err
expect "one string, unmatched quote: status" "$?" 1
expect "one string, unmatched quote" "$(cat our.out our.err)" "$(cat want.err)"

# --base64, --raw and --untagged, which coreutils 9.1 lacks: the expected
# lines and codes are those of coreutils' own tests of them in later
# versions (tests/cksum/cksum-base64.pl, cksum-raw.sh and
# cksum-base64-untagged.sh, with its file "f" here "empty").
for pair in MD5:1B2M2Y8AsgTpgAmY7PhCfg== SHA1:2jmj7l5rSw0yVb/vlWAYkK/YBwk= \
            SHA224:0UoCjCo6K8lHYQK7KII0xBWisB+CjqYqxbPkLw== \
            SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU= \
            SHA384:OLBgp1GsljhM2TJ+sbHjaiH9txEUvgdDTAzHv2P24donTt6/529l+9Ua0vFImLlb \
            SHA512:z4PhNX7vuL3xVChQ1m2AB9Yg5AULVxXcg/SpIdNs6c5H0NE8XYXysP+DGNKHfuwvY7kxvUdBeoGlODJ6+SfaPg==; do
    t=${pair%%:*} b=${pair#*:}
    expect "--tag --base64 -a $t" "$("$qavsum" --tag --base64 -a "$t" empty)" "$t (empty) = $b"
    printf '%s (empty) = %s\n' "$t" "$b" > b64.sum
    expect "-c --strict of a base64 $t line" "$("$qavsum" -c --strict b64.sum 2>&1)" "empty: OK"
    # A digest ending in "=" without its padding is no digest.
    case $b in
        *=) printf '%s (empty) = %s\n' "$t" "${b%%=*}" > b64.sum
            "$qavsum" -c b64.sum > our.out 2> our.err
            expect "-c of a $t base64 line short of its padding: status" "$?" 1
            expect "-c of a $t base64 line short of its padding" "$(cat our.out our.err)" \
                "qavsum: b64.sum: no properly formatted checksum lines found" ;;
    esac
    # Untagged base64 lines, with the algorithm given, and cut by a letter.
    a=$(echo "$t" | tr A-Z a-z)
    "$qavsum" -a "$a" --base64 abc > b64.sum
    expect "-c of an untagged base64 $t line" "$("$qavsum" -a "$a" -c b64.sum 2>&1)" "abc: OK"
    sed 's|[a-zA-Z0-9+/=]  abc$|  abc|' b64.sum > b64.cut
    expect "-c of a cut untagged base64 $t line" "$("$qavsum" -a "$a" -c b64.cut 2>&1; echo "status $?")" \
        "qavsum: b64.cut: no properly formatted checksum lines found
status 1"
    # A changed file fails, as its hex line does.
    printf 'abd' > abd && sed 's/abc$/abd/' b64.sum > b64.abd
    expect "-c of a base64 $t line of a changed file" "$("$qavsum" -a "$a" --status -c b64.abd; echo $?)" 1
    # --raw: the digest's bytes alone, no name and no newline.
    expect "--raw -a $a" "$("$qavsum" --raw -a "$a" abc | od -An -v -tx1 | tr -d ' \n')" \
        "$("$qavsum" -a "$a" abc | cut -d ' ' -f1)"
done
expect "-c of NULs" "$(printf '\0\0\0' | "$qavsum" -a sha1 --check 2>&1; echo "status $?")" \
    "qavsum: 'standard input': no properly formatted checksum lines found
status 1"
"$qavsum" --base64 --raw < /dev/null > our.out 2> our.err
expect "--base64 --raw: status" "$?" 1
expect "--base64 --raw" "$(cat our.out our.err)" "qavsum: --base64 and --raw are mutually exclusive
Try 'qavsum --help' for more information."
"$qavsum" --raw empty empty > our.out 2> our.err
expect "--raw of two files: status" "$?" 1
expect "--raw of two files" "$(cat our.out our.err)" "qavsum: the --raw option is not supported with multiple files"
expect "--raw of standard input" "$(printf abc | "$qavsum" --raw | od -An -v -tx1 | tr -d ' \n')" \
    900150983cd24fb0d6963f7d28e17f72
expect "--tag --untagged" "$("$qavsum" --tag --untagged abc)" "900150983cd24fb0d6963f7d28e17f72  abc"
expect "--untagged --tag" "$("$qavsum" --untagged --tag abc)" "MD5 (abc) = 900150983cd24fb0d6963f7d28e17f72"

# crc32b, which coreutils 9.1 lacks: later cksum -a crc32b prints the CRC
# in decimal and the byte count, as its crc ("0 0 f" for an empty file in
# coreutils' tests/cksum/cksum-base64.pl); the CRC itself from Python's zlib.
expect "-a crc32b of an empty file" "$("$qavsum" -a crc32b empty)" "0 0 empty"
expect "-a crc32b" "$("$qavsum" -a crc32b abc)" \
    "$(python3 -c 'import zlib; print(zlib.crc32(b"abc"), 3, "abc")')"
expect "-a crc32b of standard input" "$(printf 123456789 | "$qavsum" -a crc32b)" "3421780262 9"
expect "-a crc32b --raw" "$("$qavsum" -a crc32b --raw abc | od -An -v -tx1 | tr -d ' \n')" \
    "$(python3 -c 'import zlib; print("%08x" % zlib.crc32(b"abc"))')"

# crc32c and crc64nvme, which coreutils lacks: md5sum's lines with the
# value in hex, BSD lines tagged CRC32C and CRC64NVME, -c of both, and
# --base64 and --raw of the value's bytes, big-endian. The expected values
# from the CRCs' parameters, bit by bit (RFC 3720's CRC-32C; CRC-64/NVME).
crcref() {  # crcref POLY WIDTH FORM FILE: the CRC of FILE in hex, or base64 with FORM b64
    python3 -c 'import base64, sys
poly, w, form = int(sys.argv[1], 16), int(sys.argv[2]), sys.argv[3]
c = (1 << w) - 1
for b in open(sys.argv[4], "rb").read():
    c ^= b
    for _ in range(8):
        c = (c >> 1) ^ poly if c & 1 else c >> 1
c ^= (1 << w) - 1
print(base64.b64encode(c.to_bytes(w // 8, "big")).decode() if form == "b64" else "%0*x" % (w // 4, c))' "$@"
}
printf 123456789 > nine
printf 'abd' > abd
for row in crc32c:CRC32C:82F63B78:32:e3069283 crc64nvme:CRC64NVME:9A6C9329AC4BC9B5:64:ae8b14860a799888; do
    a=$(echo "$row" | cut -d: -f1) t=$(echo "$row" | cut -d: -f2) poly=$(echo "$row" | cut -d: -f3)
    w=$(echo "$row" | cut -d: -f4) check=$(echo "$row" | cut -d: -f5)
    h=$(crcref "$poly" "$w" hex abc) b=$(crcref "$poly" "$w" b64 abc) e=$(crcref "$poly" "$w" hex empty)
    expect "-a $a, the check value" "$(crcref "$poly" "$w" hex nine)" "$check"
    expect "-a $a" "$("$qavsum" -a "$a" abc empty)" "$h  abc
$e  empty"
    expect "-a $a of standard input" "$("$qavsum" -a "$a" < nine)" "$check  -"
    expect "-a $a --tag" "$("$qavsum" -a "$a" --tag abc)" "$t (abc) = $h"
    expect "-a $a --base64" "$("$qavsum" -a "$a" --base64 abc)" "$b  abc"
    expect "-a $a --tag --base64" "$("$qavsum" -a "$a" --tag --base64 abc)" "$t (abc) = $b"
    expect "-a $a --raw" "$("$qavsum" -a "$a" --raw abc | od -An -v -tx1 | tr -d ' \n')" "$h"
    "$qavsum" -a "$a" abc empty > gnu.sum
    "$qavsum" -a "$a" --tag abc empty > bsd.sum
    "$qavsum" -a "$a" --base64 abc > b64.sum
    "$qavsum" -a "$a" --tag --base64 abc > b64tag.sum
    expect "-c of $a lines" "$("$qavsum" -a "$a" -c --strict gnu.sum 2>&1)" "abc: OK
empty: OK"
    expect "-c of $t BSD lines, no -a" "$("$qavsum" -c --strict bsd.sum 2>&1)" "abc: OK
empty: OK"
    expect "-c of $a base64 lines" "$("$qavsum" -a "$a" -c --strict b64.sum 2>&1)" "abc: OK"
    expect "-c of $t base64 BSD lines" "$("$qavsum" -c --strict b64tag.sum 2>&1)" "abc: OK"
    sed 's/abc$/abd/' gnu.sum > gnu.abd
    sed 's/(abc)/(abd)/' bsd.sum > bsd.abd
    expect "-c of a $a line of a changed file" "$("$qavsum" -a "$a" -c gnu.abd 2>&1; echo "status $?")" "abd: FAILED
empty: OK
qavsum: WARNING: 1 computed checksum did NOT match
status 1"
    expect "-c of a $t BSD line of a changed file" "$("$qavsum" -c --status bsd.abd; echo $?)" 1
    # A line of another length is no line of this algorithm.
    sed 's/^[0-9a-f]/&0/' gnu.sum > gnu.long
    expect "-c of $a lines a digit too long" "$("$qavsum" -a "$a" -c gnu.long 2>&1; echo "status $?")" \
        "qavsum: gnu.long: no properly formatted checksum lines found
status 1"
done

# Help, version and an unknown algorithm.
"$qavsum" --help > help.out 2>&1
expect "--help status" "$?" 0
"$qavsum" -h abc > h.out 2>&1
expect "-h is --help" "$(cat h.out)" "$(cat help.out)"
missing=
for o in -a, --algorithm -l, --length -b, --binary -c, --check --tag -t, --text -z, --zero --ignore-missing \
         --quiet --status --strict -w, --warn -h, --help --version --base64 --raw --untagged; do
    grep -q -- "$o" help.out || missing="$missing $o"
done
expect "--help lists every option" "$missing" ""
missing=
for a in md5 md4 sha1 sha224 sha256 sha384 sha512 sm3 rmd160 sha3-224 sha3-256 sha3-384 sha3-512 shake128 \
         shake256 blake2b blake2s blake3 crc bsd sysv crc32c crc64nvme xxh32 xxh64 xxh3 xxh128 MD5 MD4 SHA1 SHA224 SHA256 SHA384 \
         SHA512 SM3 RMD160 SHA3-256 SHAKE128 BLAKE2b BLAKE2s BLAKE3 CRC BSD SYSV CRC32C CRC64NVME XXH32 XXH64 XXH3 XXH128; do
    grep -q "$a" help.out || missing="$missing $a"
done
expect "--help names every algorithm and BSD tag" "$missing" ""
expect "--version" "$("$qavsum" --ver | head -1)" "qavsum (QAVFUNC) 1.0.0"
"$qavsum" -a md2 abc > opt.out 2> opt.err
expect "unknown algorithm: status" "$?" 1
expect "unknown algorithm: message" "$(cat opt.out opt.err)" "qavsum: unknown algorithm 'md2' (md5, md4, sha1, sha224, sha256, sha384, sha512, sm3, rmd160, sha3-224, sha3-256, sha3-384, sha3-512, shake128, shake256, blake2b, blake2s, blake3, crc, crc32b, bsd, sysv, crc32c, crc64nvme, xxh32, xxh64, xxh3 or xxh128)
Try 'qavsum --help' for more information."

# --- xxhsum --------------------------------------------------------------
# qavsum -a xxh32, xxh64, xxh3 and xxh128 against xxhsum 0.8.1 -H0, -H1,
# -H3 and -H2: the lines printed, GNU and BSD style, and what -c prints
# and exits with, byte for byte. xxhsum's own messages on standard error
# are not qavsum's (which keeps coreutils' there), so only whether there
# is one is compared. A name is never escaped, XXH3's lines are BSD
# lines only, and -c takes a bare line of 8, 16 or 32 hex digits for
# XXH32, XXH64 or XXH128 whatever the algorithm, as xxhsum does.
if ! command -v xxhsum > /dev/null || ! xxhsum --version 2>&1 | grep -q '^xxhsum 0\.8\.1 '; then
    skip "the xxhsum rows compare with xxhsum 0.8.1 (Debian's xxhash)"
else
    # Every file of $FILES but the one with a newline, which no sum line can hold.
    XCFILES="empty abc 'name with space.txt' binary.bin large.bin 'back\\slash' \"\$CR\" \"\$TAB\""
    printf 'abc' > xchanged
    for h in 0 1 2 3; do
        eval "xxhsum -H$h $XCFILES xchanged" > x$h.sum
        eval "xxhsum -H$h --tag $XCFILES xchanged" > x$h.tag
    done
    printf 'abd' > xchanged
    XA0=$(xxhsum -H0 < abc | cut -d' ' -f1) XA1=$(xxhsum -H1 < abc | cut -d' ' -f1)
    XA2=$(xxhsum -H2 < abc | cut -d' ' -f1) XA3=$(xxhsum -H3 abc | sed 's/.* = //')
    # Every algorithm's lines in one file, bare and tagged; then lines that
    # are wrong, missing, malformed or odd.
    cat x0.sum x1.sum x2.sum x3.sum x0.tag x1.tag x2.tag > xall.sum
    {
        printf '%s  abc\n%s *abc\n%s  abc\n%s  abc\n' "$XA0" "$XA1" "$XA2" "$XA3"
        printf '%s  abc\n%s  missing\n%s  abc\r\n' "$(printf %s "$XA2" | tr a-f A-F)" "$XA0" "$XA0"
        printf 'XXH3 (abc) = %s\nXXH64 (abc) = %s\nXXH3_%s  abc\n' "$XA3" "$XA3" "$XA3"
        printf 'XXH128 (abc) = %s\nXXH32 (abc) = %s0\n%s0  abc\n' "$XA2" "$XA0" "$XA0"
        printf 'not a line\n%s  back\\slash\n' "$(xxhsum -H0 < 'back\slash' | cut -d' ' -f1)"
    } > xbad.sum
    printf '%s  abc\n' "$XA1" > xone.sum
    # What xxhsum counts as malformed and coreutils skips or takes: blank
    # and comment lines, leading blanks, a tab, one blank, base64. (An
    # escaped line xxhsum 0.8.1 reads with its name a byte short; qavsum
    # refuses it.)
    {
        printf '%s  abc\n\n# a comment\n %s  abc\n%s\tabc\n%s abc\n' "$XA2" "$XA2" "$XA2" "$XA2"
        printf '%s  abc\n' "$(python3 -c 'import base64, sys; print(base64.b64encode(bytes.fromhex(sys.argv[1])).decode())' "$XA2")"
    } > xodd.sum
    xrow=0
    xcompare() {  # xcompare H ALG ARGS [STDIN]
        xrow=$((xrow + 1))
        eval "xxhsum -H$1 $3" < "${4:-/dev/null}" > ref.out 2> ref.err
        ref_rc=$?
        eval "\"\$qavsum\" -a $2 $3" < "${4:-/dev/null}" > our.out 2> our.err
        our_rc=$?
        ref_said=no our_said=no
        [ -s ref.err ] && ref_said=yes
        [ -s our.err ] && our_said=yes
        if cmp -s ref.out our.out && [ "$ref_rc" = "$our_rc" ] && [ "$ref_said" = "$our_said" ]; then
            ok
        else
            bad "xxhsum row $xrow: xxhsum -H$1 $3 (qavsum -a $2): status $our_rc, want $ref_rc"
            diff ref.out our.out | cat -A | head -20
            head -5 ref.err our.err
        fi
    }
    while IFS='|' read -r h a args in; do
        case $h in '#'*|'') continue ;; esac
        xcompare "$h" "$a" "$args" "$in"
    done <<'EOF'
# Printing: GNU lines, BSD lines, odd names, standard input.
0|xxh32|$FILES|
1|xxh64|$FILES|
2|xxh128|$FILES|
3|xxh3|$FILES|
0|xxh32|--tag $FILES|
1|xxh64|--tag $FILES|
2|xxh128|--tag $FILES|
3|xxh3|--tag $FILES|
0|XXH32|-|abc
2|xxh128||binary.bin
3|xxh3||large.bin
# Checking: each one's lines, GNU and BSD, from a file and standard input.
0|xxh32|-c x0.sum|
1|xxh64|-c x1.sum|
2|xxh128|-c x2.sum|
3|xxh3|-c x3.sum|
0|xxh32|-c x0.tag|
1|xxh64|-c x1.tag|
2|xxh128|-c x2.tag|
3|xxh3|-c x3.tag|
2|xxh128|-c -|x2.sum
2|xxh128|-c|x2.tag
# Lines of every algorithm in one file, under each: the line says which.
0|xxh32|-c xall.sum|
1|xxh64|-c xall.sum|
2|xxh128|-c xall.sum|
3|xxh3|-c xall.sum|
1|xxh64|-c xone.sum|
3|xxh3|-c xone.sum|
# Wrong, missing and malformed lines, and the options that quiet them.
0|xxh32|-c xbad.sum|
3|xxh3|-c xbad.sum|
2|xxh128|-c --quiet xall.sum|
2|xxh128|-c --quiet xbad.sum|
2|xxh128|-c --status xbad.sum|
2|xxh128|-c --status x2.sum|
2|xxh128|-c --warn xbad.sum|
2|xxh128|-c --strict x2.sum|
2|xxh128|-c xodd.sum|
0|xxh32|-c --strict xodd.sum|
1|xxh64|-c x1.sum x2.tag|
EOF
fi

# -c over every installed Debian package's md5sums, run from /, both at once
# (QAV_SYSTEM_CHECK=0: left to the native run).
if [ "${QAV_SYSTEM_CHECK:-1}" = 0 ]; then
    skip "-c over the dpkg md5sums: the native run checks it"
elif ls /var/lib/dpkg/info/*.md5sums > /dev/null 2>&1; then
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

# Parallel runs into one pipe (xargs -P): every line reaches the pipe
# whole, so no line is split or mixed with another run's. Names of 171
# characters make lines of 206 bytes, so 20 of them pass the 4096 bytes
# the interpreter writes at a time: handed over together, the last line
# would be cut in two writes, and another run's line could come between.
# Forty names a run: ooRexx 5.3.0 itself crashes on some 8 KiB of arguments.
# Under ooRexx the runs overlap in one registry too, each keeping its own.
if :; then
mkdir par
numbered 2000 'par/%0167d'
ls par/* > par.list
xargs md5sum < par.list | sort > par.ref
try=1 split=
while [ $try -le 5 ] && [ -z "$split" ]; do
    xargs -n 40 -P 4 "$qavsum" < par.list | sort > par.out
    cmp -s par.out par.ref || split=$try
    try=$((try + 1))
done
if [ -z "$split" ]; then ok; else bad "parallel runs into one pipe split or mixed lines (try $split)"; fi
fi

# Words of their own through the interpreter, as a user types them: the
# shell takes the quotes off, and qavsum takes the words from the process.
if [ -n "$interp" ]; then
    expect "words typed after the interpreter" "$("$interp" "$prog" -a md5 abc 'name with space.txt' 2>&1)" \
        "$(md5sum abc 'name with space.txt')"
fi

# Hundreds of names, some with blanks and a tab, an option after them:
# past 256 arguments Regina's -a hands qavsum the command line's words
# as the system holds them, once they prove to be its arguments.
mkdir wide
numbered 600 'wide/w %d'
printf 'tab' > "$(printf 'wide/a\tb')"
expect "600 names with blanks, then an option" "$("$qavsum" wide/* -a sha1 2>&1)" "$(sha1sum wide/* 2>&1)"

# qavsum reads its names in batches, a first one of 8, then 1,024 at a
# time: one name either side of each end, each line in its name's place.
mkdir edge
numbered 1033 'edge/%x'
for count in 7 8 9 1031 1032 1033; do
    names=$(i=0; while [ $i -lt $count ]; do printf '%x ' $i; i=$((i + 1)); done)
    expect "$count names, across the batches" "$(cd edge && "$qavsum" $names 2>&1)" "$(cd edge && md5sum $names 2>&1)"
done

# The command runs the MD5 of up to 256 plainly named files itself, and
# hands anything else to qavsum.rexx: each bound and one past it, against
# md5sum (standard output, standard error and status).
mkdir plain
numbered 257 'plain/p%d'
p256=$(i=0; while [ $i -lt 256 ]; do printf 'plain/p%d ' $i; i=$((i + 1)); done)
printf 'abc' > 'plain/-x'
for args in "$p256" "$p256 plain/p256" "abc missing dir empty abc" "abc 'name with space.txt'" \
            "abc plain/-x" "abc -- plain/-x" "/dev/stdin abc" "abc - empty" "''" "abc dirlink/"; do
    eval "md5sum $args" < abc > ref.out 2> ref.err
    ref_rc=$?
    eval "\"\$qavsum\" $args" < abc > our.out 2> our.err
    our_rc=$?
    sed 's/^md5sum: /qavsum: /' ref.err > ref.err2
    if cmp -s ref.out our.out && cmp -s ref.err2 our.err && [ "$ref_rc" = "$our_rc" ]; then ok; else
        bad "plain run [$(printf '%.60s' "$args")]: status $our_rc, want $ref_rc"
        diff ref.out our.out | head -5
        diff ref.err2 our.err | head -5
    fi
done

# Output that cannot be written: a full device, a closed descriptor, a
# reader that has gone (quiet, with SIGPIPE at its default; a write error
# where it was ignored), each as md5sum: message and status.
compare_err() {  # compare_err WHAT OUR_RC REF_RC: our.err against ref.err
    sed 's/^md5sum: /qavsum: /' ref.err > ref.err2
    if cmp -s ref.err2 our.err && [ "$3" = "$2" ]; then ok; else
        bad "$1: status $2, want $3"
        diff ref.err2 our.err | head -5
    fi
}
[ -f big.md5 ] || { md5sum abc > one.md5; i=0; while [ $i -lt 10000 ]; do
    cat one.md5; i=$((i + 1)); done > big.md5; }
abcs=$(yes abc | head -600 | tr '\n' ' ')
# More than a pipe holds and a reader takes, so that every writer meets
# the reader gone: 2,000 sums of a file named "a" (70 KB), 10,000 lines of
# "abc: OK" (80 KB). Few bytes of arguments: ooRexx 5.3.0's rexx dies of
# SIGSEGV, before the program runs, when they pass some 9 KB.
printf a > a
as2000=$(yes a | head -2000 | tr '\n' ' ')
outs="full closed pipe ignored"
# ooRexx ignores SIGPIPE itself: a reader gone is EPIPE to it whatever
# the run began with, and qavsum takes it for the signal it would have been.
if "${interp:-regina}" -v 2>&1 | grep -q "Open Object Rexx"; then
    outs="full closed pipe"
    skip "a reader gone with SIGPIPE ignored: ooRexx ignores SIGPIPE itself"
fi
for out in $outs; do
    for args in "abc" "-c good.md5"; do
        case $out in
            full)   md5sum $args > /dev/full 2> ref.err; ref_rc=$?
                    "$qavsum" $args > /dev/full 2> our.err; our_rc=$? ;;
            closed) md5sum $args >&- 2> ref.err; ref_rc=$?
                    "$qavsum" $args >&- 2> our.err; our_rc=$? ;;
            pipe | ignored)
                    [ "$args" = abc ] && args=$as2000 || args="-c big.md5"
                    trap= ; [ $out = ignored ] && trap="trap '' PIPE;"
                    sh -c "$trap"' { md5sum '"$args"' 2> ref.err; echo $? > ref.rc; } | head -c 1 > /dev/null'
                    sh -c "$trap"' { "$1" '"$args"' 2> our.err; echo $? > our.rc; } | head -c 1 > /dev/null' \
                        sh "$qavsum"
                    ref_rc=$(cat ref.rc) our_rc=$(cat our.rc) ;;
        esac
        compare_err "output $out, ${args%% *}" "$our_rc" "$ref_rc"
    done
done

# A disk that fills up: a file system of 16 KiB (root only, where this
# machine lets it mount one), each as md5sum: 23 KiB of lines; 11 KiB of
# lines after the 10 KiB the file held (>>), where the file ends past what
# was written; the lines of a check and its warnings, standard error in
# the same file, whose bytes make up for the lines lost (the status
# alone: what reached the file differs with the sizes of the writes); and
# a disk full from the first byte.
mkdir tiny
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=16k tmpfs tiny 2> /dev/null; then
    half=$(yes abc | head -300 | tr '\n' ' ')
    # 100 improperly formatted lines for -w's warnings, then 900 of "abc: OK":
    # fewer bytes of them than reach the disk.
    { yes bad | head -100; i=0; while [ $i -lt 900 ]; do cat one.md5; i=$((i + 1)); done; } > many.md5
    for how in plain append stderr full; do
        for prog in md5sum "$qavsum"; do
            rm -f tiny/*
            case $how in
                append) head -c 10240 /dev/zero > tiny/out ;;
                stderr) head -c 6144 /dev/zero > tiny/fill ;;
                full)   head -c 16384 /dev/zero > tiny/fill 2> /dev/null ;;
            esac
            err=our.err; [ "$prog" = md5sum ] && err=ref.err
            case $how in
                plain)  "$prog" $abcs > tiny/out 2> $err; rc=$? ;;
                append) "$prog" $half >> tiny/out 2> $err; rc=$? ;;
                stderr) "$prog" -c -w many.md5 > tiny/out 2>&1; rc=$?
                        : > $err ;;
                full)   "$prog" $abcs > tiny/out 2> $err; rc=$? ;;
            esac
            if [ "$prog" = md5sum ]; then ref_rc=$rc; else our_rc=$rc; fi
        done
        if [ "$ref_rc" = 1 ]; then compare_err "a disk that fills up, $how" "$our_rc" "$ref_rc"
        else bad "a disk that fills up, $how: md5sum gave status $ref_rc"; fi
    done
    umount tiny
else
    skip "a disk that fills up: no tmpfs of 16 KiB could be mounted (needs root)"
fi

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
