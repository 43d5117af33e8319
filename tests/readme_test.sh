#!/bin/sh
# Runs every ```rexx snippet of the given Markdown files (the README and
# the docs) under the interpreter, and every ```oorexx one (indented too)
# under ooRexx, in a folder that has the files the
# snippets name (the class qavdigest.cls among them). A snippet fails when it
# exits non-zero, raises a REXX error, or does not print a value that its
# comments promise: a comment at the end of a `say` line, or alone on the
# line after one.
# Usage: readme_test.sh INTERPRETER FILE.md...
set -u
regina=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
head -c 300000 /dev/urandom > archive.tar.gz
cp "$here/../rexx/qavdigest.cls" .
oorexx=0
"$regina" -v 2>&1 | grep -q "Open Object Rexx" && oorexx=1

for md in "$@"; do
  case $md in /*) ;; *) md=$OLDPWD/$md ;; esac
  [ -f "$md" ] || { echo "FAIL: no file $md"; exit 1; }
  base=$(basename "$md" .md)
  before=$(ls | grep -c "^$base-.*\.rexx$")
  awk -v dir="$work" -v base="$base" '
    /^```rexx$/ { n++; file = sprintf("%s/%s-%02d.rexx", dir, base, n); inside = 1; indent = ""; next }
    /^ *```oorexx$/ { n++; file = sprintf("%s/%s-%02d-oorexx.rexx", dir, base, n); inside = 1
                      indent = $0; sub(/```oorexx$/, "", indent); next }
    inside && $0 == indent "```" { inside = 0; close(file); next }
    inside { line = $0; if (indent != "" && index(line, indent) == 1) line = substr(line, length(indent) + 1); print line > file }
' "$md"
  [ "$(ls | grep -c "^$base-.*\.rexx$")" -gt "$before" ] || { echo "FAIL: $md has no rexx snippets"; exit 1; }
done

status=0 count=0
for f in *-[0-9][0-9].rexx *-[0-9][0-9]-oorexx.rexx; do
    [ -e "$f" ] || continue
    case $f in *-oorexx.rexx) [ $oorexx = 1 ] || continue ;; esac
    count=$((count + 1))
    # A snippet that does not load the package itself runs after loading it.
    if grep -q 'RxFuncAdd\|^::requires' "$f"; then cp "$f" run.rexx; else
        { echo "call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'; call QAVLoadFuncs"; cat "$f"; } > run.rexx
    fi
    out=$("$regina" ./run.rexx 2>&1)
    rc=$?
    if [ $rc -ne 0 ] || printf '%s\n' "$out" | grep -q '^Error [0-9]'; then
        echo "FAIL: $f exits $rc:"; cat "$f"; printf '%s\n' "$out"; status=1; continue
    fi
    # The values the comments promise.
    awk '
        /^[ \t]*(say|bad: say) / { if (match($0, /\/\* .* \*\/[ \t]*$/)) print substr($0, RSTART + 3, RLENGTH - 6); prev = 1; next }
        prev && /^[ \t]*\/\* .* \*\/[ \t]*$/ { sub(/^[ \t]*\/\* /, ""); sub(/ \*\/[ \t]*$/, ""); print }
        { prev = 0 }
    ' "$f" | sed 's/[ \t]*$//' > promised
    while IFS= read -r want; do
        printf '%s\n' "$out" | grep -qF -- "$want" || { echo "FAIL: $f does not print [$want]; it printed:"; printf '%s\n' "$out"; status=1; }
    done < promised
done
echo "$count snippets run"
exit $status
