#!/bin/sh
# QAVFileDigest under the real interpreter against md5sum and sha1sum
# (and SM3 against cksum -a sm3, RIPEMD-160 against openssl dgst):
# regular files, a FIFO, a pipe on standard input, /proc, a directory, a
# missing file and, as a user other than root, an unreadable one. With
# "large", sparse files around 2^31 and 2^32 bytes, which use no disk.
# Usage: files_test.sh INTERPRETER FILES_REXX [large]
set -u
interp=$1 script=$2 mode=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/public_copy.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
status=0
tab=$(printf '\t')
row() {  # row ALG FILE [REASON]: a line of the list, the digest from coreutils
    if [ $# -ge 3 ]; then want="!$3"
    else
        case $1 in
            sm3) want=$(cksum -a sm3 --untagged < "$2" | cut -d' ' -f1) ;;
            rmd160) want=$(openssl dgst -ripemd160 -r < "$2" | cut -d' ' -f1) ;;
            *) want=$("$1sum" < "$2" | cut -d' ' -f1) ;;
        esac
    fi
    printf '%s\t%s\t%s\n' "$1" "$want" "$2"
}
run() {  # run LIST [COMMAND PREFIX...]
    list=$1; shift
    "$@" "$interp" "$script" "$list" || { status=1; echo "FAIL: $list"; }
}

if [ "$mode" = large ]; then
    # coreutils' digests side by side, while the package computes its own.
    for n in 2147483647 2147483648 4294967296 4294967301; do
        truncate -s "$n" "sparse.$n"
        row md5 "$work/sparse.$n" > "want.$n" &
    done
    row sha1 "$work/sparse.4294967301" > want.sha1 &
    wait
    cat want.* > list
    run list
    exit $status
fi

: > empty
printf abc > abc
perl -e 'print map { chr } (0 .. 255) x 300' > binary
head -c 3145733 /dev/urandom > 'big file'
head -c 200000 /dev/urandom > fifo.data
mkfifo fifo
mkdir dir
{
    for f in empty abc binary 'big file'; do
        for a in md5 sha1 sm3 rmd160; do row $a "$work/$f"; done
    done
    row md5 "$work/fifo.data" | sed "s|$tab$work/fifo.data\$|$tab$work/fifo|"
    row md5 /proc/version
    row sha1 /proc/version
    row md5 "$work/dir" 'Is a directory'
    row sha1 "$work/missing" 'No such file or directory'
} > list
cat fifo.data > fifo &
writer=$!
run list
# A run that never opened the FIFO leaves the writer waiting.
kill "$writer" 2> /dev/null
wait

# Standard input through a pipe, in constant memory.
row sha1 "$work/big file" | sed "s|$tab$work/big file\$|$tab/dev/stdin|" > stdin.list
cat 'big file' | run stdin.list

# Standard input closed at the start (ooRexx puts its image on descriptor
# 0): the system's reason, never the digest of an empty file.
row md5 /dev/stdin 'Bad file descriptor' > closed.list
run closed.list sh -c '"$@" <&-' sh

# An unreadable file, as nobody (root reads anything). Nobody may not
# reach the checkout or the build (a home directory of mode 700): it runs
# copies of the script and of the library, kept in $work.
printf secret > secret
chmod 000 secret
chmod 755 "$work"
row md5 "$work/secret" 'Permission denied' > secret.list
chmod 644 secret.list list
asnobody="setpriv --reuid=nobody --regid=nogroup --clear-groups"
if [ "$(id -u)" -ne 0 ]; then
    run secret.list
elif ! command -v setpriv > /dev/null || ! $asnobody true 2> /dev/null; then
    echo "skipped: an unreadable file needs a user other than root, and setpriv cannot switch to nobody here"
else
    public_copy "$script" files.rexx
    script=$work/pub/files.rexx
    if ! $asnobody test -r "$script" || ! $asnobody "$interp" -v > /dev/null 2>&1; then
        echo "skipped: user nobody cannot reach $work or run $interp"
    else
        run secret.list $asnobody env "LD_LIBRARY_PATH=$work/pub/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    fi
fi
exit $status
