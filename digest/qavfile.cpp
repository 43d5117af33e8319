// QAVFileDigest: the digest of a file's bytes.
#include "qavfile.h"
#include "qaventry.h"
#include "rexx/rxsutils.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#endif

namespace qav {

namespace {

// One read, retried when a signal interrupts it: the bytes read (0 at the
// end), or -1 with the errno in err.
ssize_t READ_SOME(int fd, std::uint8_t* buf, std::size_t size, int& err) noexcept
{
    for (;;) {
        const ssize_t got = read(fd, buf, size);
        if (got >= 0 || errno != EINTR) {
            err = got < 0 ? errno : 0;
            return got;
        }
    }
}

// Page-aligned buffers: the kernel copies into them at full speed. The C
// runtime on Windows has no aligned_alloc that free() takes back.
std::uint8_t* CHUNKS(std::size_t count) noexcept
{
#if defined(_WIN32)
    return static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, count * FILE_CHUNK, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
#else
    return static_cast<std::uint8_t*>(std::aligned_alloc(4096, count * FILE_CHUNK));
#endif
}

void FREE_CHUNKS(std::uint8_t* buf) noexcept
{
#if defined(_WIN32)
    VirtualFree(buf, 0, MEM_RELEASE);
#else
    std::free(buf);
#endif
}

int DIGEST_LOOP(const AlgoRow& algo, int fd, Stream& s) noexcept
{
    std::uint8_t* buf = CHUNKS(1);
    if (buf == nullptr)
        return ENOMEM;
    int err = 0;
    for (ssize_t got; (got = READ_SOME(fd, buf, FILE_CHUNK, err)) > 0;)
        algo.update(s, buf, static_cast<std::size_t>(got));
    FREE_CHUNKS(buf);
    return err;
}

// For a large file, a thread of the call's own reads the next piece while
// the caller digests this one, so the kernel's copy out of the page cache
// costs no time of the digest's. Two pieces take turns; the reader stops
// at the end of the file or at an error, and is joined before the call
// returns.
struct ReadAhead {
    int fd;
    std::uint8_t* buf;            // two pieces of FILE_CHUNK
    ssize_t got[2] = {0, 0};      // bytes in each piece, -1 for an error
    int err[2] = {0, 0};
    bool full[2] = {false, false};
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t turn = PTHREAD_COND_INITIALIZER;
};

void* READER(void* arg) noexcept
{
    auto& r = *static_cast<ReadAhead*>(arg);
    for (int i = 0;; i ^= 1) {
        pthread_mutex_lock(&r.lock);
        while (r.full[i])
            pthread_cond_wait(&r.turn, &r.lock);
        pthread_mutex_unlock(&r.lock);
        int err = 0;
        const ssize_t got = READ_SOME(r.fd, r.buf + i * FILE_CHUNK, FILE_CHUNK, err);
        pthread_mutex_lock(&r.lock);
        r.got[i] = got;
        r.err[i] = err;
        r.full[i] = true;
        pthread_cond_broadcast(&r.turn);
        pthread_mutex_unlock(&r.lock);
        if (got <= 0)
            return nullptr;
    }
}

// 0 and the file digested, ENOMEM/EAGAIN when no thread or buffers could
// be had (nothing read then), or the errno of a failed read.
int DIGEST_AHEAD(const AlgoRow& algo, int fd, Stream& s, bool& started) noexcept
{
    ReadAhead r;
    r.fd = fd;
    r.buf = CHUNKS(2);
    if (r.buf == nullptr)
        return ENOMEM;
    pthread_t reader;
#if defined(_WIN32)
    // No POSIX signals to keep away from the reader there.
    started = pthread_create(&reader, nullptr, READER, &r) == 0;
#else
    // Signals stay with the interpreter's thread.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    started = pthread_create(&reader, nullptr, READER, &r) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
#endif
    if (!started) {
        FREE_CHUNKS(r.buf);
        return EAGAIN;
    }
    int err = 0;
    for (int i = 0;; i ^= 1) {
        pthread_mutex_lock(&r.lock);
        while (!r.full[i])
            pthread_cond_wait(&r.turn, &r.lock);
        pthread_mutex_unlock(&r.lock);
        const ssize_t got = r.got[i];
        if (got <= 0) {
            err = r.err[i];
            break;
        }
        algo.update(s, r.buf + i * FILE_CHUNK, static_cast<std::size_t>(got));
        pthread_mutex_lock(&r.lock);
        r.full[i] = false;
        pthread_cond_broadcast(&r.turn);
        pthread_mutex_unlock(&r.lock);
    }
    pthread_join(reader, nullptr);
    pthread_mutex_destroy(&r.lock);
    pthread_cond_destroy(&r.turn);
    FREE_CHUNKS(r.buf);
    return err;
}

}  // namespace

int DIGEST_FD(const AlgoRow& algo, int fd, char* text) noexcept
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    Stream s;
    algo.init(s);
    int err = 0;
    bool started = false;
    if (S_ISREG(st.st_mode) && st.st_size >= static_cast<off_t>(READ_AHEAD_FROM))
        err = DIGEST_AHEAD(algo, fd, s, started);
    // Without a thread, the same reads in turn.
    if (!started)
        err = DIGEST_LOOP(algo, fd, s);
    if (err == 0)
        algo.final(s, text);
    return err;
}

int DIGEST_FILE(const AlgoRow& algo, const char* path, char* text) noexcept
{
#if defined(_WIN32)
    // The bytes as they are: in text mode the C runtime would turn CR LF
    // into LF and end the data at a Ctrl-Z. Standard input gets its mode
    // back for the interpreter afterwards.
    if (std::strcmp(path, STDIN_NAME) == 0) {
        const int mode = _setmode(STDIN_FILENO, _O_BINARY);
        const int err = DIGEST_FD(algo, STDIN_FILENO, text);
        if (mode != -1)
            _setmode(STDIN_FILENO, mode);
        return err;
    }
    int fd;
    do
        fd = open(path, O_RDONLY | O_BINARY | O_NOINHERIT);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // The C runtime refuses to open a directory with EACCES.
        const int err = errno;
        struct stat st;
        return err == EACCES && stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : err;
    }
#else
    if (std::strcmp(path, STDIN_NAME) == 0)
        return DIGEST_FD(algo, STDIN_FILENO, text);
    int fd;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
#endif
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
#if defined(_WIN32)
    return PICK_TEXT(strerror_s(buf, size, err), buf);
#else
    return PICK_TEXT(strerror_r(err, buf, size), buf);
#endif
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
