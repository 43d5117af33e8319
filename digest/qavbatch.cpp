// The batch: a ring of slots between the caller's thread, which fills
// them with names and empties them of results in order, and the workers,
// which take the slots in turn and digest their files.
#include "qavbatch.h"

#include "qavfile.h"
#include "qavlanes.h"
#include "qavpool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace qav {

namespace {

constexpr std::size_t PATH_ROOM = 4096;

// How long the caller's thread waits for a result before it looks for a
// halt again.
constexpr long WAIT_NS = 20 * 1000 * 1000;

// Names that wait before idle workers are woken for them, unless there
// are already as many as there are idle workers.
constexpr std::size_t WAKE_RUN = 16;

enum class State : unsigned char {
    free,     // no name in it
    pending,  // a name for the workers
    serial,   // a name for the caller's thread, read in its place in the order
    taken,    // a worker's
    done,     // a result to hand back
};

struct Slot {
    State state = State::free;
    int err = 0;
    std::size_t index = 0;
    int fd = -1;  // a worker's lanes', while it reads
    std::uint64_t size = 0;  // the regular file's size when opened,
    std::uint64_t got = 0;   // and the bytes read of it
    char path[PATH_ROOM];
    std::uint8_t digest[MAX_OUT];
};

struct Ring {
    const Algorithm& algo;
    std::size_t length;
    std::size_t n;            // names in the batch
    Slot* slots;
    std::size_t size;
    std::size_t lanes = 0;    // each worker's lanes, many files on one core at once
    std::size_t filled = 0;   // names given out: the index of the next slot to fill
    std::size_t next = 0;     // the next a worker may take
    std::size_t emitted = 0;  // results handed back: the index of the oldest slot
    std::size_t pending = 0;  // names no worker has taken yet
    unsigned idle = 0;        // workers waiting for a name
    bool waiting = false;     // the caller's thread waits for the oldest
    bool closing = false;     // no more names come
    std::atomic<bool> stop{false};  // a halt: every reader ends after its piece
    std::atomic<unsigned> open_files{0};  // descriptors the workers hold or are opening
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t work = PTHREAD_COND_INITIALIZER;   // a name to take, or closing
    pthread_cond_t ready = PTHREAD_COND_INITIALIZER;  // a result
};

// A read, retried when interrupted: the workers take no signals, but the
// caller's thread may read here too.
ssize_t read_some(int fd, std::uint8_t* buf, std::size_t size) noexcept
{
    ssize_t got;
    do
        got = read(fd, buf, size);
    while (got < 0 && errno == EINTR);
    return got;
}

// Opens a name for a worker: a regular file, or EISDIR. Anything else (a
// FIFO, a device) goes back to the caller's thread (EAGAIN) unopened, so
// that a FIFO's writer never sees a reader come and go; the open does not
// wait, so that a name that became a FIFO after the look does not hold
// the worker either.
int open_for_worker(const char* path, int& fd, std::uint64_t& size) noexcept
{
#if defined(_WIN32)
    size = 0;
    return sys::open_file(path, fd);
#else
    struct stat look;
    if (stat(path, &look) == 0 && !S_ISREG(look.st_mode))
        return S_ISDIR(look.st_mode) ? EISDIR : EAGAIN;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    // Out of descriptors (the lanes hold many): the caller's thread opens
    // it in its turn, when the lanes have let theirs go.
    if (fd < 0 && (errno == EMFILE || errno == ENFILE))
        return EAGAIN;
    if (fd < 0)
        return errno;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int err = errno;
        close(fd);
        return err;
    }
    if (S_ISDIR(st.st_mode)) {
        close(fd);
        return EISDIR;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return EAGAIN;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return 0;
#endif
}

// The digest of a regular file, read in pieces into buf.
// EINTR when the batch is to stop: on the caller's thread, a halt that has
// come (which stops the workers too); on a worker, the stop it was told.
int halted(std::atomic<bool>& stop, sys::Halt* halt) noexcept
{
    if (halt != nullptr && halt->pending())
        stop.store(true, std::memory_order_relaxed);
    return stop.load(std::memory_order_relaxed) ? EINTR : 0;
}

// Reads one more piece of a regular file into buf: none (0) once as
// many bytes as it held when opened have come, which saves the read that
// would find its end (a file that grows after that is read as it was).
ssize_t read_piece(int fd, std::uint8_t* buf, std::size_t room, std::uint64_t size, std::uint64_t& done) noexcept
{
    if (size != 0 && done == size)
        return 0;
    const ssize_t got = read_some(fd, buf, room);
    if (got > 0)
        done += static_cast<std::uint64_t>(got);
    return got;
}

int digest_open_file(const Algorithm& algo, std::size_t length, int fd, std::uint64_t size, std::uint8_t* buf,
                     std::uint8_t* digest, std::atomic<bool>& stop, sys::Halt* halt) noexcept
{
    Stream s;
    algo.init(s, length != 0 ? length : algo.digest_size);
    ssize_t got;
    std::uint64_t done = 0;
    while ((got = read_piece(fd, buf, FILE_CHUNK, size, done)) > 0) {
        algo.update(s, buf, static_cast<std::size_t>(got));
        if (const int err = halted(stop, halt); err != 0)
            return err;
    }
    if (got < 0)
        return errno;
    algo.final(s, digest);
    return 0;
}

// A worker's next slot, or null when no more come; without `wait`, null
// too when none is there now.
// The next slot no one has taken, under the lock; null for none.
Slot* take_locked(Ring& r) noexcept
{
    while (r.next < r.filled) {
        Slot& s = r.slots[r.next++ % r.size];
        if (s.state == State::pending) {
            s.state = State::taken;
            --r.pending;
            return &s;
        }
    }
    return nullptr;
}

Slot* take(Ring& r, bool wait = true) noexcept
{
    pthread_mutex_lock(&r.lock);
    Slot* got = nullptr;
    for (;;) {
        got = take_locked(r);
        if (got != nullptr || r.closing || !wait)
            break;
        ++r.idle;
        pthread_cond_wait(&r.work, &r.lock);
        --r.idle;
    }
    pthread_mutex_unlock(&r.lock);
    return got;
}

// A taken slot's file digested: 0, its errno, or EAGAIN for a name that
// is the caller's thread's to read.
int digest_slot(Ring& r, Slot& s, std::uint8_t* buf, sys::Halt* halt = nullptr) noexcept
{
    if (buf == nullptr)
        return ENOMEM;
    int fd = -1;
    std::uint64_t size = 0;
    // Counted from before the open: the caller's thread, out of
    // descriptors, must not see none held while a worker holds one.
    r.open_files.fetch_add(1, std::memory_order_seq_cst);
    int err = open_for_worker(s.path, fd, size);
    if (err == 0) {
        err = digest_open_file(r.algo, r.length, fd, size, buf, s.digest, r.stop, halt);
        close(fd);
    }
    r.open_files.fetch_sub(1, std::memory_order_release);
    return err;
}

void finish(Ring& r, Slot& s, int err) noexcept
{
    pthread_mutex_lock(&r.lock);
    s.err = err;
    s.state = err == EAGAIN ? State::serial : State::done;
    if (r.waiting && s.index == r.emitted)
        pthread_cond_signal(&r.ready);
    pthread_mutex_unlock(&r.lock);
}

// A lane's file: its slot opened for a lane (false, and the slot's result
// given, where it cannot be), read, and closed with its result.
bool open_slot(Ring& r, Slot& s, std::size_t& tag) noexcept
{
    int fd = -1;
    r.open_files.fetch_add(1, std::memory_order_seq_cst);  // as digest_slot's
    if (const int err = open_for_worker(s.path, fd, s.size); err != 0) {
        r.open_files.fetch_sub(1, std::memory_order_release);
        finish(r, s, err);
        return false;
    }
    s.fd = fd;
    s.got = 0;
    tag = static_cast<std::size_t>(&s - r.slots);
    return true;
}

long read_slot(Ring& r, std::size_t tag, std::uint8_t* buf, std::size_t size, int& err) noexcept
{
    Slot& s = r.slots[tag];
    const ssize_t got = read_piece(s.fd, buf, size, s.size, s.got);
    err = got < 0 ? errno : 0;
    return static_cast<long>(got);
}

void close_slot(Ring& r, std::size_t tag, int err, const std::uint8_t* digest) noexcept
{
    Slot& s = r.slots[tag];
    close(s.fd);
    s.fd = -1;
    r.open_files.fetch_sub(1, std::memory_order_release);
    if (err == 0)
        std::memcpy(s.digest, digest, r.algo.digest_size);
    finish(r, s, err);
}

// The slots a worker's lanes take, many files at once on one core. It
// waits for names only with none in hand: one whose lanes hold the oldest
// while the ring is full would wait for ever. With none there now, it
// says so, the lanes finish what they hold, and the worker starts them
// again.
struct LaneFeed final : LaneSource {
    Ring& r;
    unsigned held = 0;
    bool closed = false;  // no more names come

    explicit LaneFeed(Ring& ring) : r(ring) {}

    bool next(std::size_t& tag) noexcept override
    {
        for (;;) {
            Slot* s = take(r, held == 0);
            if (s == nullptr) {
                closed = held == 0;
                return false;
            }
            if (!open_slot(r, *s, tag))
                continue;
            ++held;
            return true;
        }
    }
    long read(std::size_t tag, std::uint8_t* buf, std::size_t size, int& err) noexcept override
    {
        if ((err = halted(r.stop, nullptr)) != 0)
            return -1;
        return read_slot(r, tag, buf, size, err);
    }
    void done(std::size_t tag, int err, const std::uint8_t* digest) noexcept override
    {
        --held;
        close_slot(r, tag, err, digest);
    }
};

void* worker(void* arg) noexcept
{
    Ring& r = *static_cast<Ring*>(arg);
    if (r.lanes) {
        LaneFeed feed(r);
        while (!feed.closed)
            if (digest_lanes(r.algo, feed) != 0)
                break;  // no buffers for the lanes: one file at a time
    }
    std::uint8_t* buf = sys::alloc_chunks(1);
    for (Slot* s; (s = take(r)) != nullptr;)
        finish(r, *s, digest_slot(r, *s, buf));
    sys::free_chunks(buf);
    return nullptr;
}

// Names into every free slot, on the caller's thread. Standard input is
// the caller's thread's, read where it stands.
void fill(Ring& r, BatchCaller& caller) noexcept
{
    const std::size_t from = r.filled, limit = std::min(r.n, r.emitted + r.size);
    std::size_t fresh = 0;
    for (std::size_t i = from; i < limit; ++i) {
        Slot& s = r.slots[i % r.size];
        s.index = i;
        s.err = caller.name(i, s.path, sizeof s.path);
        s.state = s.err != 0                             ? State::done
                  : std::strcmp(s.path, STDIN_NAME) == 0 ? State::serial
                                                         : State::pending;
        fresh += s.state == State::pending;
    }
    pthread_mutex_lock(&r.lock);
    r.filled = limit;
    r.pending += fresh;
    r.closing = limit == r.n;
    pthread_mutex_unlock(&r.lock);
}

// The lanes on the caller's thread, where no worker runs (one thread, or
// none could start): it fills them from the pending slots, and, when none
// is left, hands back the results done in the order of the names and
// fills the slots they free, so the lanes stay full across the whole
// batch. It stops taking files (the lanes finish those they hold) at a
// name that is the caller's thread's to read in its place (its reads wait
// for the lanes to let their descriptors go), once the ring is full
// behind the oldest, at a halt and when result() says stop; the halt and
// the stop end every lane's file after its piece.
struct CallerLanes final : LaneSource {
    Ring& r;
    BatchCaller& caller;
    sys::Halt& halt;
    std::size_t& failed;
    bool& go_on;

    CallerLanes(Ring& ring, BatchCaller& c, sys::Halt& h, std::size_t& f, bool& g)
        : r(ring), caller(c), halt(h), failed(f), go_on(g)
    {
    }

    bool stopped() noexcept { return halted(r.stop, &halt) != 0 || !go_on; }

    // The results done from the oldest on: true when any slot came free.
    bool hand_back() noexcept
    {
        std::size_t i = r.emitted;
        while (i < r.filled && !stopped()) {
            Slot& s = r.slots[i % r.size];
            if (s.state != State::done)
                break;
            failed += s.err != 0;
            go_on = caller.result(i, s.err, s.err == 0 ? s.digest : nullptr);
            s.state = State::free;
            ++i;
        }
        const bool freed = i != r.emitted;
        r.emitted = i;
        return freed;
    }

    bool next(std::size_t& tag) noexcept override
    {
        while (!stopped()) {
            Slot* s = take(r, false);
            if (s == nullptr) {
                if (!hand_back() || stopped())
                    return false;
                fill(r, caller);
                continue;
            }
            if (open_slot(r, *s, tag))
                return true;
        }
        return false;
    }
    long read(std::size_t tag, std::uint8_t* buf, std::size_t size, int& err) noexcept override
    {
        if (stopped()) {
            err = EINTR;
            return -1;
        }
        return read_slot(r, tag, buf, size, err);
    }
    void done(std::size_t tag, int err, const std::uint8_t* digest) noexcept override
    {
        close_slot(r, tag, err, digest);
    }
};

// A name for the caller's thread, read as QAVFileDigest reads it, with
// its own look for a halt. Out of descriptors while the workers hold some
// (their lanes hold many), it tries again as they let theirs go, looking
// for a halt between tries; with none held by the workers, nothing will
// free one, and the file fails at once with its errno.
int serial_digest(Ring& r, Slot& s, sys::Halt& halt) noexcept
{
    constexpr int TRIES = 2000;
    for (int tries = 0;; ++tries) {
        halt.release();
        const int err = digest_file(r.algo, s.path, s.digest, r.length, 1);
        halt.hold();
        if ((err != EMFILE && err != ENFILE) || tries == TRIES || r.open_files.load(std::memory_order_acquire) == 0)
            return err;
        if (halted(r.stop, &halt) != 0)
            return EINTR;
        const timespec pause{0, 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

// Everything on the caller's thread, one file after another; a halt
// ends it before the file it came in. `threads` is what a file that the
// reader splits among threads may use: the batch's own for a batch of one
// file, else 1.
std::size_t serial_batch(const Algorithm& algo, std::size_t length, std::size_t n, BatchCaller& caller,
                         std::size_t& done, unsigned threads) noexcept
{
    std::size_t failed = 0;
    char path[PATH_ROOM];
    std::uint8_t digest[MAX_OUT];
    for (done = 0; done < n;) {
        int err = caller.name(done, path, sizeof path);
        if (err == 0)
            err = digest_file(algo, path, digest, length, threads);
        if (err == EINTR)
            break;
        failed += err != 0;
        if (!caller.result(done++, err, err == 0 ? digest : nullptr))
            break;
    }
    return failed;
}

}  // namespace

std::size_t digest_batch(const Algorithm& algo, std::size_t length, std::size_t n, BatchCaller& caller,
                         unsigned threads, std::size_t& done) noexcept
{
    if (threads > MAX_THREADS)
        threads = MAX_THREADS;
    const std::size_t lanes = length == 0 || length == algo.digest_size ? lane_count(algo) : 0;
    if (n <= 1 || (threads <= 1 && lanes == 0))
        return serial_batch(algo, length, n, caller, done, threads <= 1 ? 1 : threads);

    // Enough slots that every worker's lanes find names while the oldest
    // is read.
    Ring r{algo, length, n, nullptr, (2 * lanes + 4) * std::size_t{threads} + 16, lanes};
    r.slots = new (std::nothrow) Slot[r.size];
    std::uint8_t* buf = sys::alloc_chunks(1);
    if (r.slots == nullptr || buf == nullptr) {
        delete[] r.slots;
        sys::free_chunks(buf);
        return serial_batch(algo, length, n, caller, done, 1);
    }
    // Every worker may hold a file a lane, and the caller's thread one.
    sys::reserve_descriptors(std::size_t{threads} * std::max<std::size_t>(lanes, 1) + 1);
    // Workers start as the work asks for them: one more each round in
    // which names wait and no worker is idle, so that small files, which
    // the caller's thread hands out slower than one worker reads them,
    // start few, and large ones all. One that cannot start leaves the
    // work to those there are, the caller's thread among them; with none,
    // the caller's thread runs the lanes itself.
    Team team;
    bool can_start = threads > 1;

    // The caller's thread hands out names and takes back results in runs,
    // waking the workers for a run of names rather than for each, and
    // digests the oldest itself when no worker has taken it: where the
    // names come slower than the workers read (small files), that keeps
    // every thread off the futex.
    // SIGINT, SIGTERM and SIGHUP are held back on the caller's thread, and
    // looked for while it reads and every WAIT_NS while it waits: one ends
    // the batch after the results handed back so far, every reader after
    // its piece.
    sys::Halt halt;
    halt.hold();
    std::size_t failed = 0, emitted = 0;
    bool go_on = true;
    while (go_on && emitted < n) {
        fill(r, caller);
        pthread_mutex_lock(&r.lock);
        if (r.idle > 0 && (r.closing || r.pending >= std::min<std::size_t>(r.idle, WAKE_RUN)))
            pthread_cond_broadcast(&r.work);
        if (can_start && team.size() < threads && r.idle == 0 && r.pending > 1) {
            const std::size_t want = std::min<std::size_t>(threads - team.size(), (r.pending + 1) / 2);
            pthread_mutex_unlock(&r.lock);
            can_start = team.grow(team.size() + static_cast<unsigned>(want), worker, &r);
            pthread_mutex_lock(&r.lock);
        }
        if (team.size() == 0 && !can_start && r.lanes != 0 && r.pending > 0) {
            pthread_mutex_unlock(&r.lock);
            CallerLanes feed(r, caller, halt, failed, go_on);
            if (digest_lanes(algo, feed) != 0)
                r.lanes = 0;  // no buffers for the lanes: one file at a time
            pthread_mutex_lock(&r.lock);
            emitted = r.emitted;
            if (!go_on || emitted == n || r.stop.load(std::memory_order_relaxed)) {
                pthread_mutex_unlock(&r.lock);
                break;
            }
        }
        // The oldest result, in the order of the names.
        Slot& oldest = r.slots[emitted % r.size];
        if (oldest.state == State::pending) {
            oldest.state = State::taken;
            --r.pending;
            pthread_mutex_unlock(&r.lock);
            finish(r, oldest, digest_slot(r, oldest, buf, &halt));
            pthread_mutex_lock(&r.lock);
        }
        // While a worker reads the oldest, the caller's thread reads a
        // name no worker has taken rather than sleep: with small files
        // that keeps it, and the workers, off the futex.
        while (oldest.state == State::taken && halted(r.stop, &halt) == 0) {
            if (Slot* other = take_locked(r); other != nullptr) {
                pthread_mutex_unlock(&r.lock);
                finish(r, *other, digest_slot(r, *other, buf, &halt));
                pthread_mutex_lock(&r.lock);
                continue;
            }
            r.waiting = true;
            wait_at_most(r.ready, r.lock, WAIT_NS);
            r.waiting = false;
        }
        if (r.stop.load(std::memory_order_relaxed)) {
            pthread_mutex_unlock(&r.lock);
            break;
        }
        // With it, every result done after it.
        std::size_t end = emitted + 1;
        while (end < r.filled && (r.slots[end % r.size].state == State::done ||
                                  r.slots[end % r.size].state == State::serial))
            ++end;
        pthread_mutex_unlock(&r.lock);
        std::size_t i = emitted;
        for (; i < end && go_on; ++i) {
            Slot& s = r.slots[i % r.size];
            if (s.state == State::serial) {
                if (halted(r.stop, &halt) != 0)
                    break;
                s.err = serial_digest(r, s, halt);
                if (s.err == EINTR) {
                    r.stop.store(true, std::memory_order_relaxed);
                    break;
                }
            }
            failed += s.err != 0;
            go_on = caller.result(i, s.err, s.err == 0 ? s.digest : nullptr) && !r.stop.load(std::memory_order_relaxed);
        }
        if (r.stop.load(std::memory_order_relaxed))
            go_on = false;
        pthread_mutex_lock(&r.lock);
        for (std::size_t k = emitted; k < i; ++k)
            r.slots[k % r.size].state = State::free;
        r.emitted = emitted = i;
        pthread_mutex_unlock(&r.lock);
    }
    // No more names; what the workers hold they finish unheeded, at once
    // after a halt.
    pthread_mutex_lock(&r.lock);
    r.closing = true;
    r.next = r.filled;
    pthread_cond_broadcast(&r.work);
    pthread_mutex_unlock(&r.lock);
    done = emitted;
    sys::free_chunks(buf);
    team.join();
    halt.release();
    pthread_mutex_destroy(&r.lock);
    pthread_cond_destroy(&r.work);
    pthread_cond_destroy(&r.ready);
    delete[] r.slots;
    return failed;
}

}  // namespace qav
