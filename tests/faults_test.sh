#!/bin/sh
# QAVFileDigest and qavsum under a fault injector on read (faults/readshim.c,
# by LD_PRELOAD): an I/O error gives an error, never a digest; 1-byte and
# interrupted reads give the right digest; a file that shrinks or grows
# while it is read gives the digest of what was read. Each row checks that
# the injector fired. The small file goes through the plain read loop, the
# large one through the read-ahead thread, the split one of BLAKE3 and CRC
# through the segments read on many threads.
# Usage: faults_test.sh INTERPRETER FILES_REXX QAVSUM SHIM [EIOFS]
set -u
interp=$1 script=$2 qavsum=$3 shim=$4 eiofs=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
status=0 rows=0
fail() { status=1; echo "FAIL: $*"; }
faulty() {  # faulty FAULT COMMAND...: COMMAND with the injector on files named faulty*
    how=$1; shift
    : > log
    QAV_FAULT=$how QAV_FAULT_NAME=faulty QAV_FAULT_LOG=$work/log LD_PRELOAD=$shim "$@"
}
fired() { [ -s log ] || fail "the injector did not fire: $*"; }

head -c 100000 /dev/urandom > small
head -c 1048581 /dev/urandom > large
for f in small large; do
    half=$(($(wc -c < $f) / 2))
    for fault in eio short eintr shrink grow; do
        file=$work/faulty.$f.$fault
        cp $f "$file"
        case $fault in
            eio) how=eio=$half want='!Input/output error' ;;
            short | eintr) how=$fault want=$(md5sum < $f | cut -d' ' -f1) ;;
            shrink) how=shrink=$half want=$(head -c $half $f | md5sum | cut -d' ' -f1) ;;
            grow) how=grow=$half want=$({ cat $f; head -c 4096 /dev/zero | tr '\0' G; } | md5sum | cut -d' ' -f1) ;;
        esac
        printf 'md5\t%s\t%s\n' "$want" "$file" > list
        rows=$((rows + 1))
        faulty $how "$interp" "$script" list || fail "QAVFileDigest of the $f file, $fault"
        fired "QAVFileDigest of the $f file, $fault"
    done
done

# BLAKE3 and CRC read a file of 4 MiB or more in segments on many threads
# with pread: an error in a segment is the error; a file that shrinks under
# them is read again in turn, to where it ends (in a segment, at the end of
# the whole segments, in the bytes after them); one that grows is read on.
sum_of() {  # sum_of ALG < BYTES: the package's text without blanks, as files.rexx compares
    case $1 in
        crc) cksum | tr -d ' ' ;;
        blake3) b3sum --no-names ;;
    esac
}
head -c $((8 * 1048576 + 300001)) /dev/urandom > split
size=$(wc -c < split) half=$(($(wc -c < split) / 2))
for alg in crc blake3; do
    for fault in eio short eintr shrink shrink=8388608 shrink=$((size - 1000)) grow; do
        file=$work/faulty.split.$alg.$fault
        cp split "$file"
        case $fault in
            eio) how=eio=$half want='!Input/output error' ;;
            short | eintr) how=$fault want=$(sum_of $alg < split) ;;
            shrink) how=shrink=$half want=$(head -c $half split | sum_of $alg) ;;
            shrink=*) how=$fault want=$(head -c ${fault#shrink=} split | sum_of $alg) ;;
            grow) how=grow=$half want=$({ cat split; head -c 4096 /dev/zero | tr '\0' G; } | sum_of $alg) ;;
        esac
        printf '%s\t%s\t%s\n' $alg "$want" "$file" > list
        rows=$((rows + 1))
        QAV_THREADS=4 faulty $how "$interp" "$script" list || fail "QAVFileDigest of $alg in segments, $fault"
        fired "QAVFileDigest of $alg in segments, $fault"
    done
done

# qavsum: an I/O error is its message and exit 1, as md5sum's would be;
# 1-byte reads give the line md5sum prints.
cp small faulty.q
rows=$((rows + 1))
faulty eio=50000 "$interp" "$qavsum" faulty.q > out 2> err
rc=$?
fired "qavsum, eio"
[ $rc -eq 1 ] && [ ! -s out ] && [ "$(cat err)" = "qavsum: faulty.q: Input/output error" ] ||
    fail "qavsum with an I/O error: exit $rc, out [$(cat out)], err [$(cat err)]"
rows=$((rows + 1))
faulty short "$interp" "$qavsum" faulty.q > out 2> err
rc=$?
fired "qavsum, short"
[ $rc -eq 0 ] && [ "$(cat out)" = "$(md5sum faulty.q)" ] ||
    fail "qavsum with 1-byte reads: exit $rc, out [$(cat out)], err [$(cat err)]"

# A -c list that fails part way, read by the interpreter's streams: a
# file of the tests' own FUSE file system (EIOFS) whose reads fail with
# EIO from byte 3,002 on, where the 80th of its 200 lines begins. A read
# error, as md5sum's, where Regina takes the failed read for the end.
md5sum small > one.md5
i=0; while [ $i -lt 200 ]; do cat one.md5; i=$((i + 1)); done > sums
mkdir mnt
if [ -z "$eiofs" ]; then
    echo "skipped: a -c list with an I/O error: no FUSE (libfuse3) in this build"
elif ! "$eiofs" sums $((79 * $(wc -c < one.md5))) mnt 2> /dev/null; then
    echo "skipped: a -c list with an I/O error: no FUSE file system could be mounted (needs root and /dev/fuse)"
else
    rows=$((rows + 1))
    md5sum -c mnt/file > ref.out 2> ref.err
    ref_rc=$?
    "$interp" "$qavsum" -c mnt/file > out 2> err
    rc=$?
    umount mnt
    sed 's/^md5sum: /qavsum: /' ref.err > ref.err2
    # ooRexx's stream fails the whole read that meets the error, so the
    # lines before it in that read are not checked: the error alone there.
    "$interp" -v 2>&1 | grep -q "Open Object Rexx" && cp out ref.out
    [ $ref_rc -eq 1 ] && [ $rc -eq 1 ] && cmp -s out ref.out && cmp -s err ref.err2 ||
        fail "qavsum -c of a list with an I/O error: exit $rc (md5sum $ref_rc), err [$(cat err)], md5sum's [$(cat ref.err2)], out $(wc -l < out) lines (md5sum's $(wc -l < ref.out))"
fi

echo "$rows rows"
exit $status
