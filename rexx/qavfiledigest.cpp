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

    char path[PATH_MAX];
    int err = name_arg(argv[0], path);
    std::uint8_t digest[MAX_OUT];
    if (err == 0)
        err = digest_file(*algo, path, digest, length);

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
