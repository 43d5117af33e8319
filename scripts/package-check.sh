#!/bin/sh
# Builds the .deb, installs it with dpkg, checks that a REXX program in /tmp
# loads the package with no LD_LIBRARY_PATH and that qavsum and its man page
# work, then removes it and checks that no file is left behind.
# Usage: package-check.sh DEB
set -u
deb=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "package-check: needs root for dpkg -i; skipped"
    exit 0
fi
passed=0 failed=0
check() {
    what=$1; shift
    if "$@" >/dev/null 2>&1; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $what"; fi
}
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)

check "package named qavfunc_<version>_$arch.deb" sh -c "basename '$deb' | grep -Eq '^qavfunc_[0-9.]+_$arch\.deb$'"
check "Depends names the Regina runtime" sh -c "dpkg-deb -f '$deb' Depends | grep -q regina"
check "has a maintainer" sh -c "dpkg-deb -f '$deb' Maintainer | grep -q ."
check "has a description" sh -c "dpkg-deb -f '$deb' Description | grep -q REXX"

unset LD_LIBRARY_PATH
dpkg -i "$deb" >/dev/null || { echo "FAIL: dpkg -i"; exit 1; }
files=$(dpkg -L qavfunc)
check "library in /usr/lib/$multiarch" test -f "/usr/lib/$multiarch/libqavfunc.so"
check "libQAVFUNC.so beside it" test -L "/usr/lib/$multiarch/libQAVFUNC.so"
tmp=$(mktemp -d /tmp/qavpkg.XXXXXX)
cat > "$tmp/prog.rexx" <<'REXX'
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs
say QAV_SHA('abc')
REXX
check "a REXX program in /tmp loads the package" \
    sh -c "cd '$tmp' && regina ./prog.rexx | grep -qx 'A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D'"
printf abc > "$tmp/abc"
check "qavsum on PATH" sh -c "cd '$tmp' && test \"\$(qavsum -a sha1 abc)\" = \"\$(sha1sum abc)\""
if command -v man >/dev/null; then
    check "man qavsum" sh -c "man -w qavsum | grep -q qavsum.1"
fi
rm -rf "$tmp"

dpkg -r qavfunc >/dev/null || { echo "FAIL: dpkg -r"; exit 1; }
left=""
for f in $files; do
    if [ -f "$f" ] || [ -L "$f" ]; then left="$left $f"; fi
done
check "dpkg -r leaves no file behind${left:+:$left}" test -z "$left"
check "the loader no longer finds it" sh -c "! ldconfig -p | grep -q libqavfunc"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
