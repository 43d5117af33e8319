// QAVWrite(string [, stream [, variable]]): writes the string to standard
// output, or to standard error where stream is 'stderr', at once and
// through the system. Returns what CHAROUT returns, the count of bytes not
// written (0 when all were), with the system's reason in the variable
// ('' when all were written). Regina buffers CHAROUT's bytes and reports no
// failed write, not even a full disk; this reports each.
#include "qaventry.h"
#include "digest/qavfile.h"

#include <cstdio>
#include <cstring>

namespace qav {
namespace {

template <class Arg>
bool named(const Arg& a, const char* name) noexcept
{
    const std::size_t n = std::strlen(name);
    if (a.strlength != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if ((a.strptr[i] | 0x20) != name[i])
            return false;
    return true;
}

}  // namespace
}  // namespace qav

QAV_ENTRY(QAVWrite)
{
    using namespace qav;
    if (argc < 1)
        return RC_NOARGS;
    int fd = 1;
    if (argc > 1 && argv[1].strptr != nullptr && argv[1].strlength > 0) {
        if (named(argv[1], "stderr"))
            fd = 2;
        else if (!named(argv[1], "stdout"))
            return RC_BADCALL;
    }
    const bool reason = argc > 2 && argv[2].strptr != nullptr && argv[2].strlength > 0;
    if (reason && !variable_name_ok(argv[2].strptr, argv[2].strlength))
        return RC_VARIABLE;
    const std::size_t n = argv[0].strptr != nullptr ? argv[0].strlength : 0;
    std::size_t done = 0;
    const int err = n > 0 ? sys::write_all(fd, argv[0].strptr, n, done) : 0;
    if (reason) {
        char buf[256];
        const char* why = err != 0 ? error_text(err, buf, sizeof buf) : "";
        if (!set_variable(argv[2].strptr, argv[2].strlength, why, std::strlen(why)))
            return RC_VARIABLE;
    }
    char text[24];
    const int k = std::snprintf(text, sizeof text, "%zu", n - done);
    return COPYRESULT(text, static_cast<std::size_t>(k), static_cast<std::size_t>(k), *result) == 0 ? RC_OK
                                                                                                  : RC_STORAGE;
}
