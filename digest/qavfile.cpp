// QAVFileDigest: the digest of a file's bytes.
#include "qavfile.h"
#include "qaventry.h"
#include "rexx/rxsutils.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qav {

int DIGEST_FD(const AlgoRow& algo, int fd, char* text) noexcept
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    // A buffer of the call's own keeps calls from several threads apart.
    auto* buf = static_cast<std::uint8_t*>(std::malloc(FILE_CHUNK));
    if (buf == nullptr)
        return ENOMEM;
    Stream s;
    algo.init(s);
    int err = 0;
    for (;;) {
        const ssize_t got = read(fd, buf, FILE_CHUNK);
        if (got > 0) {
            algo.update(s, buf, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            err = errno;
            break;
        }
    }
    std::free(buf);
    if (err == 0)
        algo.final(s, text);
    return err;
}

int DIGEST_FILE(const AlgoRow& algo, const char* path, char* text) noexcept
{
    if (std::strcmp(path, STDIN_NAME) == 0)
        return DIGEST_FD(algo, STDIN_FILENO, text);
    int fd;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    const int err = DIGEST_FD(algo, fd, text);
    close(fd);
    return err;
}

namespace {

// strerror_r is the GNU one or the POSIX one, as the C library has it.
[[maybe_unused]] const char* PICK_TEXT(int rc, const char* buf) noexcept
{
    return rc == 0 ? buf : "Unknown error";
}
[[maybe_unused]] const char* PICK_TEXT(const char* text, const char*) noexcept { return text; }

}  // namespace

const char* ERROR_TEXT(int err, char* buf, std::size_t size) noexcept
{
    return PICK_TEXT(strerror_r(err, buf, size), buf);
}

}  // namespace qav

QAV_ENTRY(QAVFileDigest)
{
    using namespace qav;
    if (argc < 1)
        return RC_NOARGS;
    const bool named = argc > 1 && argv[1].strptr != nullptr;
    const AlgoRow* algo = FIND_ALGORITHM(named ? argv[1].strptr : nullptr, named ? argv[1].strlength : 0);
    if (algo == nullptr)
        return RC_ALGORITHM;
    const bool reason = argc > 2 && argv[2].strptr != nullptr && argv[2].strlength > 0;

    // The name as the system takes it: NUL-terminated, so a name with a
    // NUL in it names no file.
    int err = 0;
    char path[PATH_MAX];
    const std::size_t n = argv[0].strptr != nullptr ? argv[0].strlength : 0;
    if (n == 0 || std::memchr(argv[0].strptr, '\0', n) != nullptr)
        err = ENOENT;
    else if (n >= sizeof path)
        err = ENAMETOOLONG;
    char text[MAX_TEXT];
    if (err == 0) {
        std::memcpy(path, argv[0].strptr, n);
        path[n] = '\0';
        err = DIGEST_FILE(*algo, path, text);
    }

    if (err != 0 && !reason)
        return RC_FILE;
    if (reason) {
        char buf[256];
        const char* why = err != 0 ? ERROR_TEXT(err, buf, sizeof buf) : "";
        if (!SETVAR(argv[2].strptr, argv[2].strlength, why, std::strlen(why)))
            return RC_VARIABLE;
    }
    const std::size_t length = err == 0 ? algo->text_len : 0;
    return COPYRESULT(text, length, length, *result) == 0 ? RC_OK : RC_STORAGE;
}
