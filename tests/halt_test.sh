#!/bin/sh
# SIGINT, SIGTERM and SIGHUP, caught by the interpreter, end a program
# promptly while QAVFileDigest reads what has no end or no data: a FIFO
# with no writer, an empty pipe held open, /dev/zero, a sparse 64 GiB
# file (of MD5, and of BLAKE3 and CRC, read on every core); a CALL ON
# HALT traps them and leaves no descriptor or thread behind; qavsum with no arguments ends too, on an empty pipe and on a
# Ctrl-C typed at its terminal. Each must end
# within LIMIT_MS of the signal, with the interpreter's exit for a halt
# (252: error 4, "Program interrupted"); a miss of time alone is tried
# once more, as the machine may be loaded.
# Usage: halt_test.sh INTERPRETER HALT_REXX QAVSUM HALTRUN LIMIT_MS [SKIP_REASON]
set -u
interp=$1 script=$2 qavsum=$3 haltrun=$4 limit=$5
if [ -n "${6:-}" ]; then
    echo "skipped: $6"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkfifo fifo
truncate -s 64G sparse || { echo "FAIL: no sparse file of 64 GiB here"; exit 1; }
printf abc > small
want=900150983cd24fb0d6963f7d28e17f72
status=0
slowest=0

# case WHAT EXIT [-p] [-b] SIGNAL COMMAND...: one run, tried again on a miss of time alone.
case_() {
    what=$1 exit=$2
    shift 2
    for try in 1 2; do
        out=$("$haltrun" "$@" 2>&1)
        last=$(printf '%s\n' "$out" | tail -n 1)
        ms=$(printf '%s\n' "$last" | sed -n 's/^haltrun: ended \([0-9]*\) ms after .*/\1/p')
        got=$(printf '%s\n' "$last" | sed -n 's/^haltrun: ended .*, //p')
        if [ -z "$ms" ] || [ "$got" != "exit $exit" ] || printf '%s\n' "$out" | grep -q FAIL ||
           { [ "$exit" = 0 ] && ! printf '%s\n' "$out" | grep -q PASS; }; then
            echo "FAIL: $what: want exit $exit within $limit ms of the signal, got:"
            printf '%s\n' "$out" | sed 's/^/    /'
            status=1
            return
        fi
        if [ "$ms" -le "$limit" ]; then
            echo "ok: $what: ended $ms ms after the signal${try#1}"
            [ "$ms" -gt "$slowest" ] && slowest=$ms
            return
        fi
        [ $try = 1 ] && echo "note: $what: $ms ms, over $limit; once more"
    done
    echo "FAIL: $what: ended $ms ms after the signal, over $limit ms twice"
    status=1
}

for sig in INT TERM HUP; do
    case_ "FIFO with no writer, SIG$sig" 252 $sig 300 "$interp" "$script" plain "$work/fifo"
    case_ "empty pipe, SIG$sig" 252 -p $sig 300 "$interp" "$script" plain /dev/stdin
    case_ "/dev/zero, SIG$sig" 252 $sig 300 "$interp" "$script" plain /dev/zero
    case_ "64 GiB sparse file, SIG$sig" 252 $sig 300 "$interp" "$script" plain "$work/sparse"
done
case_ "trapped on a FIFO with no writer, SIGINT" 0 INT 300 "$interp" "$script" trap "$work/fifo" "$work/small" $want
case_ "trapped on an empty pipe, SIGTERM" 0 -p TERM 300 "$interp" "$script" trap /dev/stdin "$work/small" $want
case_ "trapped on /dev/zero, SIGHUP" 0 HUP 300 "$interp" "$script" trap /dev/zero "$work/small" $want
for sig in INT TERM HUP; do
    case_ "trapped on a 64 GiB sparse file, SIG$sig" 0 $sig 300 "$interp" "$script" trap "$work/sparse" "$work/small" $want
done
# BLAKE3 and CRC, whose large files are read in segments on every core.
for alg in BLAKE3 CRC; do
    case_ "$alg on a 64 GiB sparse file, SIGINT" 252 INT 300 "$interp" "$script" plain "$work/sparse" - - $alg
    case_ "trapped $alg on a 64 GiB sparse file, SIGTERM" 0 TERM 300 "$interp" "$script" trap "$work/sparse" "$work/small" $want $alg
done
# QAVDigestFiles, whose workers read the file.
case_ "QAVDigestFiles on a 64 GiB sparse file, SIGINT" 252 INT 300 "$interp" "$script" batchplain "$work/sparse" "$work/small" $want
case_ "trapped QAVDigestFiles on a 64 GiB sparse file, SIGTERM" 0 TERM 300 "$interp" "$script" batchtrap "$work/sparse" "$work/small" $want
case_ "trapped QAVDigestFiles on a FIFO with no writer, SIGHUP" 0 HUP 300 "$interp" "$script" batchtrap "$work/fifo" "$work/small" $want
# qavsum as a user runs it: no arguments, reading an empty pipe, until ^C.
case_ "qavsum on an empty pipe, SIGINT" 252 -p -b INT 300 "$interp" "$qavsum"
if [ -c /dev/ptmx ]; then
    case_ "qavsum on a terminal, Ctrl-C" 252 -t -b INT 300 "$interp" "$qavsum"
else
    echo "skipped: qavsum on a terminal: no pseudo-terminals here (/dev/ptmx)"
fi
echo "slowest: $slowest ms after the signal (limit $limit ms)"
exit $status
