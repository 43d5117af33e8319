// A file's bytes, read whole or from an offset.
#include "qavbytes.h"

#include "qavfile.h"
#include "qavsys.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qav {

Bytes::~Bytes() { std::free(data_); }

bool Bytes::reserve(std::size_t n) noexcept
{
    if (n <= capacity_)
        return true;
    void* p = std::realloc(data_, n);
    if (p == nullptr)
        return false;
    data_ = static_cast<std::uint8_t*>(p);
    capacity_ = n;
    return true;
}

namespace {

// The room a file that says nothing of its size starts with, doubled as
// its bytes come.
constexpr std::size_t FIRST_ROOM = 64 * 1024;

int read_into(int fd, std::uint64_t offset, std::size_t length, bool whole, Bytes& out) noexcept
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    // A regular file or a disk can be read again; anything else gives its
    // bytes once, and its end is the only sign that none are lost.
    const bool again = S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
    if (offset > 0) {
        if (!again)
            return ESPIPE;
        // Nothing there: a seek that far may be refused (past what the
        // file system allows a file), and there is nothing to read anyway.
        if (S_ISREG(st.st_mode)) {
            const off_t at = lseek(fd, 0, SEEK_CUR);
            if (at >= 0 && at <= st.st_size && offset >= static_cast<std::uint64_t>(st.st_size - at))
                return 0;
        }
        if (const int err = sys::skip(fd, offset); err != 0)
            return err;
    }
    std::size_t room = FIRST_ROOM;
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
        // Too large already: nothing need be read to say so.
        if (whole && size > offset && size - offset > length)
            return EFBIG;
        room = size > offset ? static_cast<std::size_t>(size - offset < length ? size - offset : length) : 0;
    }
    if (room > length)
        room = length;
    if (room > 0 && !out.reserve(room))
        return ENOMEM;

    // The halt signals held back as digest_fd holds them: at once where
    // the call may wait, on a regular file once it proves large.
    sys::Halt halt;
    if (!again)
        halt.hold();
    std::size_t unlooked = 0;
    for (;;) {
        if (again && out.size() >= READ_AHEAD_FROM && !halt.held())
            halt.hold();
        if (unlooked >= FILE_CHUNK) {
            unlooked = 0;
            if (halt.pending())
                return EINTR;
        }
        // Past the length, or past the room, one byte says whether the
        // file goes on, before any more room is taken for it.
        const bool past = out.size() == length;
        if (past && again && !whole)
            return 0;
        if (!again)
            if (const int err = halt.wait_readable(fd); err != 0)
                return err;
        std::uint8_t probe;
        const bool full = past || out.room() == 0;
        std::size_t n = out.room() < length - out.size() ? out.room() : length - out.size();
        if (n > FILE_CHUNK)
            n = FILE_CHUNK;
        const ssize_t got = read(fd, full ? &probe : out.end(), full ? 1 : n);
        if (got < 0) {
            // Another reader of the same pipe may have taken the bytes.
            if (errno == EINTR || (!again && (errno == EAGAIN || errno == EWOULDBLOCK)))
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        if (past)
            return EFBIG;
        if (full) {
            std::size_t next = out.size() > SIZE_MAX / 2 ? SIZE_MAX : 2 * out.size();
            if (next < FIRST_ROOM)
                next = FIRST_ROOM;
            if (next > length)
                next = length;
            if (!out.reserve(next))
                return ENOMEM;
            *out.end() = probe;
        }
        out.grew(static_cast<std::size_t>(got));
        unlooked += static_cast<std::size_t>(got);
    }
}

}  // namespace

int read_bytes(int fd, std::uint64_t offset, std::size_t length, bool whole, Bytes& out) noexcept
{
    out.clear();
    const int err = read_into(fd, offset, length, whole, out);
    if (err != 0)
        out.clear();
    return err;
}

int read_file_bytes(const char* path, std::uint64_t offset, std::size_t length, bool whole, Bytes& out) noexcept
{
    if (std::strcmp(path, STDIN_NAME) == 0) {
        const int mode = sys::stdin_binary();
        const int err = read_bytes(STDIN_FILENO, offset, length, whole, out);
        sys::stdin_restore(mode);
        return err;
    }
    // An offset on a file read once fails before the open, which would
    // let a writer waiting on a FIFO in, and out again.
    struct stat st;
    if (offset > 0 && stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode) && !S_ISDIR(st.st_mode)) {
        out.clear();
        return ESPIPE;
    }
    int fd;
    if (const int err = sys::open_file(path, fd); err != 0) {
        out.clear();
        return err;
    }
    const int err = read_bytes(fd, offset, length, whole, out);
    close(fd);
    return err;
}

}  // namespace qav
