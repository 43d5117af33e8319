// The threads of a call: how many a call may use, and a team of them
// started as the work asks and joined before the call returns. Files,
// batches and BLAKE3's tree all start their threads here, so every worker
// runs with the signals blocked (a halt stays with the interpreter's
// thread, which looks for it) and a thread the system refuses only leaves
// its share to the threads already running, the caller's among them.
#pragma once

#include <cstddef>

#include <pthread.h>
#if defined(__linux__)
#include <sched.h>
#endif

namespace qav {

// The most threads a call starts.
inline constexpr unsigned MAX_THREADS = 256;

// The processors this process may run on (at least 1).
unsigned processors() noexcept;

// The threads a call uses when its caller names none: QAV_THREADS when it
// is a whole number from 1 to MAX_THREADS, else processors().
unsigned default_threads() noexcept;

class Team {
public:
    using Work = void* (*)(void*);

    Team() = default;
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;
    ~Team() { join(); }

    // Starts threads on work(arg) until the team has n (MAX_THREADS at
    // most) or the system gives no more: false when it refused one.
    bool grow(unsigned n, Work work, void* arg) noexcept;
    // The same for a team that has none, for work that wants every thread
    // at once: on Linux each thread begins on a processor of its own, the
    // next ones the process may run on after the caller's, and may then
    // run on any of them. Left to itself the kernel may queue a new thread
    // on its creator's processor, where it waits for the creator or takes
    // its place, until the load is next balanced.
    bool spread(unsigned n, Work work, void* arg) noexcept;
    // Waits for every thread of the team to end.
    void join() noexcept;
    unsigned size() const noexcept { return size_; }

private:
    static void* seat(void* team) noexcept;

    pthread_t threads_[MAX_THREADS];
    unsigned size_ = 0;
#if defined(__linux__)
    Work work_ = nullptr;
    void* arg_ = nullptr;
    cpu_set_t allowed_;  // the processors the process may run on
#endif
};

// Waits on `cond` (its mutex `lock` held) for at most `ns` nanoseconds, so
// that the caller's thread looks for a halt that often.
void wait_at_most(pthread_cond_t& cond, pthread_mutex_t& lock, long ns) noexcept;

}  // namespace qav
