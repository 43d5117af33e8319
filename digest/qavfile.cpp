// The file reader: reads in turn, or with a thread of the call's own
// reading ahead.
#include "qavfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qav {

namespace {

// One read, retried when a signal interrupts it: the bytes read (0 at the
// end), or -1 with the errno in err.
ssize_t read_some(int fd, std::uint8_t* buf, std::size_t size, int& err) noexcept
{
    for (;;) {
        const ssize_t got = read(fd, buf, size);
        if (got >= 0 || errno != EINTR) {
            err = got < 0 ? errno : 0;
            return got;
        }
    }
}

// A whole piece of FILE_CHUNK bytes, gathered over short reads, so that
// the hand-over between the threads is paid once a piece: the bytes read
// (fewer only at the end of the file, 0 there), or -1 with the errno in err.
ssize_t read_piece(int fd, std::uint8_t* buf, int& err) noexcept
{
    std::size_t have = 0;
    while (have < FILE_CHUNK) {
        const ssize_t got = read_some(fd, buf + have, FILE_CHUNK - have, err);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(have);
}

// Pieces read in turn. A pipe, FIFO, terminal or device is waited on
// before each read, so a halt ends the wait (and a descriptor opened
// without blocking gives its bytes as they come); a regular file is read
// at once. Between reads, a look for a halt a piece's worth of bytes, on
// a regular file once it proves large.
int digest_loop(const Algorithm& algo, int fd, bool regular, Stream& s) noexcept
{
    std::uint8_t* buf = sys::alloc_chunks(1);
    if (buf == nullptr)
        return ENOMEM;
    sys::Halt halt;
    if (!regular)
        halt.hold();
    std::uint64_t total = 0;
    std::size_t unlooked = 0;  // bytes since the last look
    int err = 0;
    for (;;) {
        if (regular && total >= READ_AHEAD_FROM && !halt.held())
            halt.hold();
        if (unlooked >= FILE_CHUNK && halt.held()) {
            unlooked = 0;
            if (halt.pending())
                err = EINTR;
        }
        if (err == 0 && !regular)
            err = halt.wait_readable(fd);
        if (err != 0)
            break;
        const ssize_t got = read(fd, buf, FILE_CHUNK);
        if (got < 0) {
            // Another reader of the same pipe may have taken the bytes.
            if (errno == EINTR || (!regular && (errno == EAGAIN || errno == EWOULDBLOCK)))
                continue;
            err = errno;
            break;
        }
        if (got == 0)
            break;
        algo.update(s, buf, static_cast<std::size_t>(got));
        total += static_cast<std::uint64_t>(got);
        unlooked += static_cast<std::size_t>(got);
    }
    halt.release();
    sys::free_chunks(buf);
    return err;
}

// For a large file, a thread of the call's own reads the next piece while
// the caller digests this one, so the kernel's copy out of the page cache
// costs no time of the digest's. Two pieces take turns; the reader stops
// at the end of the file, at an error or when the caller stops it (a
// halt), and is joined before the call returns.
struct ReadAhead {
    int fd;
    std::uint8_t* buf;            // two pieces of FILE_CHUNK
    ssize_t got[2] = {0, 0};      // bytes in each piece, -1 for an error
    int err[2] = {0, 0};
    bool full[2] = {false, false};
    bool stop = false;            // the caller wants no more
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t turn = PTHREAD_COND_INITIALIZER;
};

void* read_ahead(void* arg) noexcept
{
    auto& r = *static_cast<ReadAhead*>(arg);
    for (int i = 0;; i ^= 1) {
        pthread_mutex_lock(&r.lock);
        while (r.full[i] && !r.stop)
            pthread_cond_wait(&r.turn, &r.lock);
        const bool stop = r.stop;
        pthread_mutex_unlock(&r.lock);
        if (stop)
            return nullptr;
        int err = 0;
        const ssize_t got = read_piece(r.fd, r.buf + i * FILE_CHUNK, err);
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
// be had (nothing read then), EINTR for a halt, or the errno of a failed
// read. One look for a halt a piece: the reader never waits long on a
// regular file, so the caller need not look while it waits for a piece.
int digest_ahead(const Algorithm& algo, int fd, Stream& s, bool& started) noexcept
{
    ReadAhead r;
    r.fd = fd;
    r.buf = sys::alloc_chunks(2);
    if (r.buf == nullptr)
        return ENOMEM;
    sys::Halt halt;
    halt.hold();
    pthread_t thread;
    started = sys::start_thread(thread, read_ahead, &r);
    if (!started) {
        halt.release();
        sys::free_chunks(r.buf);
        return EAGAIN;
    }
    int err = 0;
    for (int i = 0;; i ^= 1) {
        if (halt.pending()) {
            err = EINTR;
            pthread_mutex_lock(&r.lock);
            r.stop = true;
            pthread_cond_broadcast(&r.turn);
            pthread_mutex_unlock(&r.lock);
            break;
        }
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
    pthread_join(thread, nullptr);
    halt.release();
    pthread_mutex_destroy(&r.lock);
    pthread_cond_destroy(&r.turn);
    sys::free_chunks(r.buf);
    return err;
}

}  // namespace

int digest_fd(const Algorithm& algo, int fd, std::uint8_t* digest, std::size_t length) noexcept
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    Stream s;
    algo.init(s, length != 0 ? length : algo.digest_size);
    int err = 0;
    bool started = false;
    const bool regular = S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
    if (S_ISREG(st.st_mode) && st.st_size >= static_cast<off_t>(READ_AHEAD_FROM))
        err = digest_ahead(algo, fd, s, started);
    // Without a thread, the same reads in turn.
    if (!started)
        err = digest_loop(algo, fd, regular, s);
    if (err == 0)
        algo.final(s, digest);
    return err;
}

int digest_file(const Algorithm& algo, const char* path, std::uint8_t* digest, std::size_t length) noexcept
{
    if (std::strcmp(path, STDIN_NAME) == 0) {
        const int mode = sys::stdin_binary();
        const int err = digest_fd(algo, STDIN_FILENO, digest, length);
        sys::stdin_restore(mode);
        return err;
    }
    int fd;
    if (const int err = sys::open_file(path, fd); err != 0)
        return err;
    const int err = digest_fd(algo, fd, digest, length);
    close(fd);
    return err;
}

}  // namespace qav
