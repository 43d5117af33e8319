// The threads of a call (qavpool.h).
#include "qavpool.h"

#include "qavsys.h"

#include <cstdlib>
#include <time.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace qav {

unsigned processors() noexcept
{
#if defined(_WIN32)
    // winpthreads' count of the processors the process may run on.
    const int n = pthread_num_processors_np();
    return n > 0 ? static_cast<unsigned>(n) : 1;
#else
#if defined(__linux__)
    cpu_set_t set;
    // The affinity mask comes first because the online count below ignores it: a process held to 2
    // of 16 processors gets 2 here.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned>(n) : 1;
#endif
}

unsigned default_threads() noexcept
{
    const char* e = std::getenv("QAV_THREADS");
    // A first digit of 1 to 9 keeps out the spaces and signs strtoul would accept, such as "-1",
    // which it would wrap.
    if (e != nullptr && *e >= '1' && *e <= '9') {
        char* end = nullptr;
        const unsigned long n = std::strtoul(e, &end, 10);
        // Trailing text, as in "8x", falls through to processors(); so does an overflow, which
        // strtoul returns as ULONG_MAX.
        if (*end == '\0' && n <= MAX_THREADS)
            return static_cast<unsigned>(n);
    }
    return processors();
}

bool Team::grow(unsigned n, Work work, void* arg) noexcept
{
    if (n > MAX_THREADS)
        n = MAX_THREADS;
    while (size_ < n) {
        if (!sys::start_thread(threads_[size_], work, arg))
            return false;
        // Counted only once started, so after a refusal join() still waits for exactly the threads
        // that exist.
        ++size_;
    }
    return true;
}

#if defined(__linux__)
// Runs on the new thread, widening its affinity from the one starting processor to the whole mask
// before the work begins.
void* Team::seat(void* team) noexcept
{
    auto& t = *static_cast<Team*>(team);
    sched_setaffinity(0, sizeof t.allowed_, &t.allowed_);
    return t.work_(t.arg_);
}

bool Team::spread(unsigned n, Work work, void* arg) noexcept
{
    int cpus[MAX_THREADS];
    unsigned count = 0, here = 0;
    // Only an empty team may refill allowed_, since running threads read it in seat().
    if (size_ == 0 && n > 0 && sched_getaffinity(0, sizeof allowed_, &allowed_) == 0) {
        const int mine = sched_getcpu();
        for (int c = 0; c < CPU_SETSIZE && count < MAX_THREADS; ++c)
            if (CPU_ISSET(c, &allowed_)) {
                if (c == mine)
                    here = count;
                cpus[count++] = c;
            }
    }
    if (count < 2)
        return grow(n, work, arg);
    if (n > MAX_THREADS)
        n = MAX_THREADS;
    // Set before any thread starts, because seat() reads both.
    work_ = work;
    arg_ = arg;
    // With cpus {0, 2, 4, 6} and the caller on 2, here is 1 and the threads start on 4, 6, 0, then
    // 2.
    while (size_ < n) {
        // A processor taken from the process meanwhile: anywhere, then.
        if (!sys::start_thread_on(threads_[size_], seat, this, cpus[(here + 1 + size_) % count]) &&
            !sys::start_thread(threads_[size_], seat, this))
            return false;
        ++size_;
    }
    return true;
}
#else
bool Team::spread(unsigned n, Work work, void* arg) noexcept { return grow(n, work, arg); }
#endif

void Team::join() noexcept
{
    for (unsigned i = 0; i < size_; ++i)
        pthread_join(threads_[i], nullptr);
    // Makes a second join(), such as the destructor's, do nothing.
    size_ = 0;
}

void wait_at_most(pthread_cond_t& cond, pthread_mutex_t& lock, long ns) noexcept
{
    timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_nsec += ns;
    // pthread_cond_timedwait takes an absolute time and rejects nanoseconds of a full second or
    // more, so the excess carries into tv_sec.
    while (until.tv_nsec >= 1000000000L) {
        until.tv_nsec -= 1000000000L;
        ++until.tv_sec;
    }
    pthread_cond_timedwait(&cond, &lock, &until);
}

}  // namespace qav
