// QAVFileBytes(file [, offset [, length [, variable]]]): a file's bytes as
// they are, read by the package from the file as the system names it.
#include "qaventry.h"
#include "digest/qavbytes.h"
#include "qavstdin.h"

#include <cerrno>
#include <cstring>
#include <limits>

QAV_ENTRY(QAVFileBytes)
{
    using namespace qav;
    if (argc < 1)
        return RC_NOARGS;
    auto given = [&](HostCount i) { return argc > i && argv[i].strptr != nullptr && argv[i].strlength > 0; };
    std::uint64_t offset = 0;
    if (given(1) && !whole_offset(argv[1].strptr, argv[1].strlength, offset))
        return RC_BADCALL;
    // Without a length, the whole file, within a bound that keeps an
    // endless one from taking all memory.
    const bool whole = !given(2);
    std::size_t length = WHOLE_FILE_MOST;
    if (!whole && !whole_number(argv[2].strptr, argv[2].strlength, length))
        return RC_BADCALL;
    // No more than a result string can hold.
    if (length >= std::numeric_limits<HostLength>::max())
        length = std::numeric_limits<HostLength>::max() - 1;
    const bool reason = given(3);
    if (reason && !variable_name_ok(argv[3].strptr, argv[3].strlength))
        return RC_VARIABLE;

    char path[PATH_MAX];
    int err = name_arg(argv[0], path);
    Bytes bytes;
    if (err == 0)
        err = read_file_bytes(path, offset, length, whole, bytes);

    // A halt is the interpreter's to raise, as for QAVFileDigest.
    if (err != 0 && !reason && err != EINTR)
        return RC_FILE;
    if (reason) {
        char buf[256];
        const char* why = err != 0 ? error_text(err, buf, sizeof buf) : "";
        if (!set_variable(argv[3].strptr, argv[3].strlength, why, std::strlen(why)))
            return RC_VARIABLE;
    }
    const char* p = reinterpret_cast<const char*>(bytes.data());
    return COPYRESULT(p, bytes.size(), bytes.size(), *result) == 0 ? RC_OK : RC_STORAGE;
}
