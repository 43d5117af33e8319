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
    if (e != nullptr && *e >= '1' && *e <= '9') {
        char* end = nullptr;
        const unsigned long n = std::strtoul(e, &end, 10);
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
        ++size_;
    }
    return true;
}

void Team::join() noexcept
{
    for (unsigned i = 0; i < size_; ++i)
        pthread_join(threads_[i], nullptr);
    size_ = 0;
}

void wait_at_most(pthread_cond_t& cond, pthread_mutex_t& lock, long ns) noexcept
{
    timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_nsec += ns;
    while (until.tv_nsec >= 1000000000L) {
        until.tv_nsec -= 1000000000L;
        ++until.tv_sec;
    }
    pthread_cond_timedwait(&cond, &lock, &until);
}

}  // namespace qav
