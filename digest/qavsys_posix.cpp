// The reader's system services on POSIX systems.
#include "qavsys.h"

#if !defined(_WIN32)

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#if defined(__linux__)
#include <sched.h>
#endif
#include <sys/resource.h>
#include <sys/signalfd.h>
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
    // Not blocking: a FIFO with no writer would hold open() until one
    // came, past any interrupt. The reader waits for its bytes instead
    // (Halt::wait_readable); regular files read the same either way.
    do
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
}

int sys::skip(int fd, std::uint64_t n) noexcept
{
    if (n > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return EINVAL;
    return lseek(fd, static_cast<off_t>(n), SEEK_CUR) < 0 ? errno : 0;
}

bool sys::positioned_reads() noexcept { return true; }

long sys::read_at(int fd, std::uint8_t* buf, std::size_t n, std::uint64_t at) noexcept
{
    return static_cast<long>(pread(fd, buf, n, static_cast<off_t>(at)));
}

void sys::reserve_descriptors(std::size_t count) noexcept
{
    // The lowest free descriptor is where the batch's files begin; one
    // duplicate at that plus count makes the table reach it, within the
    // limit on descriptors, which a duplicate may not pass.
    const int low = open("/", O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (low < 0)
        return;
    std::uint64_t top = static_cast<std::uint64_t>(low) + count;
    struct rlimit lim;
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && top >= lim.rlim_cur)
        top = lim.rlim_cur - 1;
    if (top > static_cast<std::uint64_t>(low) && top <= INT_MAX) {
        const int high = fcntl(low, F_DUPFD_CLOEXEC, static_cast<int>(top));
        if (high >= 0)
            close(high);
    }
    close(low);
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

#if defined(__linux__)
bool sys::start_thread_on(pthread_t& thread, void* (*fn)(void*), void* arg, int cpu) noexcept
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pthread_attr_setaffinity_np(&attr, sizeof one, &one);
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const bool started = pthread_create(&thread, &attr, fn, arg) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    pthread_attr_destroy(&attr);
    return started;
}
#endif

int sys::stdin_binary() noexcept { return 0; }
void sys::stdin_restore(int) noexcept {}

namespace {

constexpr int kHaltSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t watched_set(unsigned watched) noexcept
{
    sigset_t set;
    sigemptyset(&set);
    for (unsigned i = 0; i < 3; ++i)
        if (watched & (1u << i))
            sigaddset(&set, kHaltSignals[i]);
    return set;
}

// strerror_r is the GNU one or the POSIX one, as the C library has it.
[[maybe_unused]] const char* pick_text(int rc, const char* buf) noexcept { return rc == 0 ? buf : "Unknown error"; }
[[maybe_unused]] const char* pick_text(const char* text, const char*) noexcept { return text; }

}  // namespace

// Only the caller's thread holds them: a signal sent to the process stays
// pending for it when no other thread takes the signal, as the read-ahead
// thread takes none (start_thread) and Regina, and ooRexx without threads
// of the program's own, have one. Both catch all three, Regina with
// SA_RESTART and ooRexx without, and raise HALT at the next clause.
void sys::Halt::hold() noexcept
{
    if (held_)
        return;
    sigset_t set, old;
    sigemptyset(&set);
    for (int sig : kHaltSignals)
        sigaddset(&set, sig);
    if (pthread_sigmask(SIG_BLOCK, &set, &old) != 0)
        return;
    watched_ = 0;
    for (unsigned i = 0; i < 3; ++i)
        if (!sigismember(&old, kHaltSignals[i]))
            watched_ |= 1u << i;
    held_ = true;
}

void sys::Halt::release() noexcept
{
    if (signal_fd_ >= 0)
        close(signal_fd_);
    signal_fd_ = -1;
    if (!held_)
        return;
    held_ = false;
    // Only what hold() blocked; a pending one is delivered here.
    const sigset_t set = watched_set(watched_);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool sys::Halt::pending() noexcept
{
    if (!held_ || watched_ == 0)
        return false;
    sigset_t set;
    if (sigpending(&set) != 0)
        return false;
    for (unsigned i = 0; i < 3; ++i) {
        const int sig = kHaltSignals[i];
        if (!(watched_ & (1u << i)) || !sigismember(&set, sig))
            continue;
        // Linux keeps an ignored signal pending while it is blocked:
        // drop it, as it would have been (nohup's SIGHUP).
        struct sigaction sa;
        if (sigaction(sig, nullptr, &sa) == 0 && !(sa.sa_flags & SA_SIGINFO) && sa.sa_handler == SIG_IGN) {
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            const timespec now = {0, 0};
            sigtimedwait(&one, nullptr, &now);
            continue;
        }
        return true;
    }
    return false;
}

int sys::Halt::wait_readable(int fd) noexcept
{
    if (held_ && watched_ != 0 && signal_fd_ == -1) {
        // Polled beside fd, without reading it: it only says that one of
        // the held signals is pending. Other signals reach their handlers
        // during poll() as they did during read(), and poll is retried.
        const sigset_t set = watched_set(watched_);
        signal_fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
        if (signal_fd_ < 0)
            signal_fd_ = -2;
    }
    const bool by_fd = signal_fd_ >= 0;
    // A look at the pending signals at least every second even so, in
    // case the signalfd does not say (an emulator's); every 100 ms
    // without one (no descriptor left).
    const int timeout = !held_ || watched_ == 0 ? -1 : by_fd ? 1000 : 100;
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {signal_fd_, POLLIN, 0}};
        const int n = poll(p, by_fd ? 2 : 1, timeout);
        if (n < 0 && errno != EINTR)
            return errno;
        // A halt first: /dev/zero is always readable.
        if ((n <= 0 || (by_fd && p[1].revents != 0)) && pending())
            return EINTR;
        if (n > 0 && p[0].revents != 0)
            return 0;
    }
}

int sys::write_all(int fd, const char* p, std::size_t n, std::size_t& done) noexcept
{
    for (done = 0; done < n;) {
        const ssize_t k = write(fd, p + done, n - done);
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0)
            return errno;
        if (k == 0)
            return EIO;  // a write that takes nothing and says no error
        done += static_cast<std::size_t>(k);
    }
    return 0;
}

const char* error_text(int err, char* buf, std::size_t size) noexcept
{
    return pick_text(strerror_r(err, buf, size), buf);
}

}  // namespace qav

#endif
