#!/bin/sh
# Runs a command with a TMPDIR of its own, so that the ooRexx programs it
# starts talk to an rxapi daemon of their own (ooRexx puts the daemon's
# socket in TMPDIR), then stops every daemon that uses that TMPDIR by its
# pid. Registrations live in the daemon: a shared one would carry them
# from one test to the next.
# Usage: oorexx_run.sh COMMAND [ARGS...]
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/qav-rxapi.XXXXXX") || exit 1
# Like /tmp: a program run as another user starts its own daemon here.
chmod 1777 "$dir"

daemons() {  # the pids of the rxapi processes with a file open in $dir
    for p in /proc/[0-9]*; do
        case $(readlink "$p/exe" 2> /dev/null) in */rxapi) ;; *) continue ;; esac
        for f in "$p"/fd/*; do
            case $(readlink "$f" 2> /dev/null) in "$dir"/*) echo "${p#/proc/}"; break ;; esac
        done
    done
}
running() {  # a process that has not ended: a zombie has, whenever init reaps it
    st=$(sed 's/^.*) //' "/proc/$1/stat" 2> /dev/null | cut -d' ' -f1)
    [ -n "$st" ] && [ "$st" != Z ]
}
stop() {
    pids=$(daemons)
    [ -n "$pids" ] || return 0
    # shellcheck disable=SC2086
    kill $pids 2> /dev/null
    i=0
    while [ $i -lt 50 ]; do
        i=$((i + 1))
        alive=""
        for p in $pids; do running "$p" && alive="$alive $p"; done
        [ -z "$alive" ] && return 0
        sleep 0.1
    done
    # shellcheck disable=SC2086
    kill -9 $alive 2> /dev/null
}
trap 'stop; rm -rf "$dir"' EXIT
trap 'exit 130' INT TERM

TMPDIR=$dir "$@"
