// The reader's system services on Windows: binary reads, so CR LF and
// Ctrl-Z are bytes like any other.
#include "qavsys.h"

#if defined(_WIN32)

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

namespace qav {

// The C runtime has no aligned_alloc that free() takes back.
std::uint8_t* sys::alloc_chunks(std::size_t count) noexcept
{
    return static_cast<std::uint8_t*>(VirtualAlloc(nullptr, count * FILE_CHUNK, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void sys::free_chunks(std::uint8_t* buf) noexcept { VirtualFree(buf, 0, MEM_RELEASE); }

namespace {

// The name as UTF-16 when it is UTF-8 with at least one byte past ASCII
// (what a program gets from a UTF-8 list or terminal): empty otherwise.
std::wstring utf8_name(const char* path) noexcept
{
    bool wide = false;
    for (const char* p = path; *p != '\0'; ++p)
        wide |= static_cast<unsigned char>(*p) >= 0x80;
    if (!wide)
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, w.data(), n) != n)
        return {};
    w.resize(static_cast<std::size_t>(n - 1));
    return w;
}

}  // namespace

int sys::write_all(int fd, const char* p, std::size_t n, std::size_t& done) noexcept
{
    // In the descriptor's own mode, text for the console and standard
    // output, as the interpreter's own output is written.
    for (done = 0; done < n;) {
        const std::size_t piece = n - done < 0x40000000u ? n - done : 0x40000000u;
        const int k = _write(fd, p + done, static_cast<unsigned>(piece));
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0)
            return errno;
        if (k == 0)
            return EIO;
        done += static_cast<std::size_t>(k);
    }
    return 0;
}

int sys::open_file(const char* path, int& fd) noexcept
{
    do
        fd = open(path, O_RDONLY | O_BINARY | O_NOINHERIT);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        return 0;
    int err = errno;
    // Regina's arguments and the C runtime's open are in the ANSI code
    // page, which cannot name every file: a name not found as given that
    // is valid UTF-8 is tried as UTF-8 through the wide-character open.
    if (err == ENOENT || err == EINVAL) {
        const std::wstring w = utf8_name(path);
        if (!w.empty()) {
            fd = _wopen(w.c_str(), O_RDONLY | O_BINARY | O_NOINHERIT);
            if (fd >= 0)
                return 0;
            if (errno != ENOENT && errno != EINVAL)
                err = errno;
        }
    }
    // The C runtime refuses to open a directory with EACCES.
    struct stat st;
    return err == EACCES && stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : err;
}

int sys::skip(int fd, std::uint64_t n) noexcept
{
    if (n > static_cast<std::uint64_t>(INT64_MAX))
        return EINVAL;
    // A pipe's or a console's offset means nothing; the C runtime moves it anyway.
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK)
        return ESPIPE;
    return _lseeki64(fd, static_cast<__int64>(n), SEEK_CUR) < 0 ? errno : 0;
}

// The C runtime has no pread; a read at an offset would move the
// descriptor's, which another thread may be using.
bool sys::positioned_reads() noexcept { return false; }

long sys::read_at(int, std::uint8_t*, std::size_t, std::uint64_t) noexcept
{
    errno = ENOSYS;
    return -1;
}

void sys::reserve_descriptors(std::size_t) noexcept {}

// No POSIX signals to keep away from the thread here.
bool sys::start_thread(pthread_t& thread, void* (*fn)(void*), void* arg) noexcept
{
    return pthread_create(&thread, nullptr, fn, arg) == 0;
}

// In text mode the C runtime would turn CR LF into LF and end the data at
// a Ctrl-Z; the interpreter gets its mode back afterwards.
int sys::stdin_binary() noexcept { return _setmode(STDIN_FILENO, _O_BINARY); }

void sys::stdin_restore(int mode) noexcept
{
    if (mode != -1)
        _setmode(STDIN_FILENO, mode);
}

// The C runtime's reads end of themselves; Ctrl-C is the console's.
void sys::Halt::hold() noexcept {}
void sys::Halt::release() noexcept {}
bool sys::Halt::pending() noexcept { return false; }
int sys::Halt::wait_readable(int) noexcept { return 0; }

const char* error_text(int err, char* buf, std::size_t size) noexcept
{
    return strerror_s(buf, size, err) == 0 ? buf : "Unknown error";
}

}  // namespace qav

#endif
