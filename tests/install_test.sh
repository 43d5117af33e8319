#!/bin/sh
# Installs the build into a staging directory and checks the install tree:
# both library names, the qavsum command, its man page and the docs, and
# that a REXX program and qavsum work from there.
# Usage: install_test.sh BUILD PREFIX LIBDIR BINDIR MANDIR DOCDIR [REGINA]
# REGINA, for a build of another architecture, runs the program and qavsum
# in place of the host's regina and qavsum's #! line.
set -u
build=$1 prefix=$2 libdir=$3 bindir=$4 mandir=$5 docdir=$6 regina=${7:-}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
passed=0 failed=0
check() {  # check WHAT COMMAND...
    what=$1; shift
    if "$@" >/dev/null 2>&1; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $what"; fi
}
abs() { case $1 in /*) echo "$1" ;; *) echo "$prefix/$1" ;; esac; }

DESTDIR=$stage cmake --install "$build" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
lib=$stage$(abs "$libdir")
bin=$stage$(abs "$bindir")
man=$stage$(abs "$mandir")
doc=$stage$(abs "$docdir")

check "libqavfunc.so installed" test -f "$lib/libqavfunc.so"
check "libQAVFUNC.so links to it" test "$(readlink "$lib/libQAVFUNC.so")" = libqavfunc.so
check "qavsum installed and executable" test -x "$bin/qavsum"
check "the ooRexx class installed beside it" test -f "$bin/qavdigest.cls"
check "qavsum starts with a #! line for regina" sh -c "head -1 '$bin/qavsum' | grep -q '^#!.*regina'"
check "the program behind it in share/qavfunc" test -f "$stage$(abs share)/qavfunc/qavsum.rexx"
check "man page installed" test -f "$man/man1/qavsum.1.gz"
check "man page renders" sh -c "zcat '$man/man1/qavsum.1.gz' | grep -q '^.SH NAME'"
if command -v man >/dev/null; then
    check "man reads it" sh -c "env -u LD_PRELOAD man -l '$man/man1/qavsum.1.gz' | grep -q 'qavsum'"
fi
check "README installed" test -f "$doc/README.md"
check "reference beside it, where its links point" test -f "$doc/doc/reference.md"
check "examples installed" test -f "$doc/examples/demo.rexx"

# The installed library, loaded by a REXX program from another directory.
cat > "$stage/prog.rexx" <<'REXX'
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs
say QAV_MD5('abc')
REXX
check "a REXX program loads the installed library" \
    sh -c "cd /tmp && LD_LIBRARY_PATH='$lib' '${regina:-regina}' '$stage/prog.rexx' | grep -qx 900150983cd24fb0d6963f7d28e17f72"
printf abc > "$stage/abc"
check "installed qavsum matches md5sum" \
    sh -c "cd '$stage' && test \"\$(LD_LIBRARY_PATH='$lib' ${regina:+'$regina'} '$bin/qavsum' abc)\" = \"\$(md5sum abc)\""
# An option: the run goes on in share/qavfunc/qavsum.rexx.
check "installed qavsum -a sha1 matches sha1sum" \
    sh -c "cd '$stage' && test \"\$(LD_LIBRARY_PATH='$lib' ${regina:+'$regina'} '$bin/qavsum' -a sha1 abc)\" = \"\$(sha1sum abc)\""

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
