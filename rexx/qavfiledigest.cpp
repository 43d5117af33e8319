// QAVFileDigest(file [, algorithm [, variable [, form]]]): the digest of a
// file's bytes, read by the package.
#include "qaventry.h"
#include "digest/qavfile.h"
#include "qavstdin.h"

#include <cerrno>
#include <climits>
#include <cstring>

QAV_ENTRY(QAVFileDigest)
{
    using namespace qav;
    if (argc < 1)
        return RC_NOARGS;
    std::size_t length;
    const Algorithm* algo = algorithm_arg(argc, argv, 1, length);
    if (algo == nullptr)
        return RC_ALGORITHM;
    Form form;
    if (!form_arg(argc, argv, 3, form))
        return RC_FORM;
    const bool reason = argc > 2 && argv[2].strptr != nullptr && argv[2].strlength > 0;
    if (reason && !variable_name_ok(argv[2].strptr, argv[2].strlength))
        return RC_VARIABLE;

    // The name as the system takes it: NUL-terminated, so a name with a
    // NUL in it names no file.
    int err = 0;
    char path[PATH_MAX];
    const std::size_t n = argv[0].strptr != nullptr ? argv[0].strlength : 0;
    if (n == 0 || std::memchr(argv[0].strptr, '\0', n) != nullptr)
        err = ENOENT;
    else if (n >= sizeof path)
        err = ENAMETOOLONG;
    std::uint8_t digest[MAX_OUT];
    if (err == 0) {
        std::memcpy(path, argv[0].strptr, n);
        path[n] = '\0';
        // Standard input closed at the start, by any of its names: as the
        // system says of a closed descriptor.
        if (names_stdin(path) && stdin_taken_by_interpreter())
            err = EBADF;
        else
            err = digest_file(*algo, path, digest, length);
    }

    // A halt (SIGINT, SIGTERM, SIGHUP) is the interpreter's to raise, at
    // its next clause: a refused call would end the program with error 40
    // before it could.
    if (err != 0 && !reason && err != EINTR)
        return RC_FILE;
    if (reason) {
        char buf[256];
        const char* why = err != 0 ? error_text(err, buf, sizeof buf) : "";
        if (!set_variable(argv[2].strptr, argv[2].strlength, why, std::strlen(why)))
            return RC_VARIABLE;
    }
    if (err != 0)
        return COPYRESULT("", 0, 0, *result) == 0 ? RC_OK : RC_STORAGE;
    return hand_back_digest(*algo, form, digest, length, result);
}
