# Sourced by the test scripts that run the interpreter as user nobody, who
# may not reach the checkout or the build (a home directory of mode 700).
# public_copy SCRIPT NAME: copies SCRIPT to ./pub/NAME and the library the
# loader would take (the first directory of LD_LIBRARY_PATH that has it)
# to ./pub/lib, readable by all.
public_copy() {
    mkdir -p pub/lib
    cp "$1" "pub/$2"
    ifs=$IFS IFS=:
    for d in ${LD_LIBRARY_PATH:-}; do
        found=
        for n in libqavfunc.so libQAVFUNC.so; do
            [ -e "$d/$n" ] && cp -L "$d/$n" pub/lib/ && found=yes
        done
        [ -n "$found" ] && break
    done
    IFS=$ifs
    chmod -R a+rX pub
}
