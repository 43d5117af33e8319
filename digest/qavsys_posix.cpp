// The reader's system services on POSIX systems.
#include "qavfile.h"

#if !defined(_WIN32)

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qav {

std::uint8_t* sys::alloc_chunks(std::size_t count) noexcept
{
    // Page-aligned: the kernel copies into it at full speed.
    return static_cast<std::uint8_t*>(std::aligned_alloc(4096, count * FILE_CHUNK));
}

void sys::free_chunks(std::uint8_t* buf) noexcept { std::free(buf); }

int sys::open_file(const char* path, int& fd) noexcept
{
    do
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
}

bool sys::start_thread(pthread_t& thread, void* (*fn)(void*), void* arg) noexcept
{
    // Signals stay with the interpreter's thread.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const bool started = pthread_create(&thread, nullptr, fn, arg) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return started;
}

int sys::stdin_binary() noexcept { return 0; }
void sys::stdin_restore(int) noexcept {}

namespace {

// strerror_r is the GNU one or the POSIX one, as the C library has it.
[[maybe_unused]] const char* pick_text(int rc, const char* buf) noexcept { return rc == 0 ? buf : "Unknown error"; }
[[maybe_unused]] const char* pick_text(const char* text, const char*) noexcept { return text; }

}  // namespace

const char* error_text(int err, char* buf, std::size_t size) noexcept
{
    return pick_text(strerror_r(err, buf, size), buf);
}

}  // namespace qav

#endif
