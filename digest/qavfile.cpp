// The file reader: reads in turn, or with a thread of the call's own
// reading ahead.
#include "qavfile.h"

#include "qavpool.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <new>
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
// a regular file once it proves large. Into `buf`, of `room` bytes, where
// the caller has one, else into a piece of FILE_CHUNK of its own.
int digest_loop(const Algorithm& algo, int fd, bool regular, Stream& s, sys::Halt& halt,
                std::uint8_t* buf = nullptr, std::size_t room = FILE_CHUNK) noexcept
{
    std::uint8_t* const own = buf == nullptr ? sys::alloc_chunks(1) : nullptr;
    if (buf == nullptr && own == nullptr)
        return ENOMEM;
    if (buf == nullptr)
        buf = own;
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
        const ssize_t got = read(fd, buf, room);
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
    if (own != nullptr)
        sys::free_chunks(own);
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
    Team reader;
    started = reader.grow(1, read_ahead, &r);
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
    reader.join();
    halt.release();
    pthread_mutex_destroy(&r.lock);
    pthread_cond_destroy(&r.turn);
    sys::free_chunks(r.buf);
    return err;
}

// Files from SPLIT_FROM bytes on, of an algorithm that can be split, are
// read in segments by up to `threads` threads, the caller among them, as
// split_shape says: each takes the next segment in turn, reads it with
// pread into a buffer of its own, small enough to stay in its core's
// cache while it is digested, and leaves the segment's result in a ring;
// the caller joins the results in the file's order. The bytes past the
// last whole segment (and any the file gained meanwhile) are read on in
// turn, into the caller's buffer.
constexpr std::uint64_t RING = 1024;      // results waiting to be joined, at most
constexpr long LOOK_NS = 10 * 1000 * 1000;  // the caller's longest wait between looks for a halt
constexpr unsigned LOOK_EVERY = 32;         // results joined between looks, at most

static_assert((MIN_SEGMENT & (MIN_SEGMENT - 1)) == 0 && (SEGMENT & (SEGMENT - 1)) == 0 && MIN_SEGMENT <= SEGMENT);

enum class SegState : std::uint8_t { empty, done, cut, failed };

struct SegSlot {
    SegState state = SegState::empty;
    std::uint8_t result[MAX_SPLIT_RESULT];
};

struct Segments {
    const Split* split;
    Stream proto;           // the stream as init left it: key, flags, length
    int fd;
    std::uint64_t base;     // the descriptor's offset when the call began
    std::uint64_t count;    // whole segments
    std::size_t segment;    // bytes of each
    std::uint64_t ring;     // slots, up to RING
    SegSlot* slots;
    // A segment's buffer for each thread, the caller's first: allocated
    // by the caller, as a worker's first allocation would make the C
    // library set up an arena for its thread.
    std::uint8_t* buffers;
    std::atomic<unsigned> handed{1};  // buffers handed out
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t ready = PTHREAD_COND_INITIALIZER;  // a result came, or a failure: for the caller
    pthread_cond_t room = PTHREAD_COND_INITIALIZER;   // a slot was freed, or stop: for the workers
    std::uint64_t next = 0;    // the next segment to take
    std::uint64_t joined = 0;  // segments joined by the caller
    bool stop = false;
    // The first segment whose read failed, and its errno; the first the
    // file proved too short for. A failure past where the file ended is
    // none: a read in turn would not have come to it.
    std::uint64_t failed_at = UINT64_MAX, cut_at = UINT64_MAX;
    int err = 0;
};

// The next segment into j, with the lock held: false when none is left to
// take or the call is stopping. A worker waits for room in the ring; the
// caller does not.
bool take_segment(Segments& g, std::uint64_t& j, bool wait) noexcept
{
    while (!g.stop && g.next < g.count && g.next >= g.joined + g.ring) {
        if (!wait)
            return false;
        pthread_cond_wait(&g.room, &g.lock);
    }
    if (g.stop || g.next >= g.count)
        return false;
    j = g.next++;
    return true;
}

// Reads and digests segment j, without the lock; its slot is its own
// until the caller has joined it.
void run_segment(Segments& g, std::uint64_t j, std::uint8_t* buf) noexcept
{
    const std::size_t n = g.segment;
    const std::uint64_t at = j * n;
    std::size_t have = 0;
    int err = 0;
    while (have < n) {
        const long got = sys::read_at(g.fd, buf + have, n - have, g.base + at + have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            err = errno;
            break;
        }
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    SegSlot& slot = g.slots[j % g.ring];
    const SegState state = err != 0 ? SegState::failed : have < n ? SegState::cut : SegState::done;
    if (state == SegState::done)
        g.split->part(g.proto, buf, n, at, slot.result);
    pthread_mutex_lock(&g.lock);
    slot.state = state;
    if (state != SegState::done) {
        // A read failed, or the file ended early: it shrank. The segments
        // before this one are whole; the caller reads on from there.
        g.stop = true;
        if (state == SegState::failed && j < g.failed_at)
            g.failed_at = j, g.err = err;
        if (state == SegState::cut && j < g.cut_at)
            g.cut_at = j;
        pthread_cond_broadcast(&g.room);
    }
    if (j == g.joined || state != SegState::done)
        pthread_cond_signal(&g.ready);
    pthread_mutex_unlock(&g.lock);
}

void* segment_worker(void* arg) noexcept
{
    auto& g = *static_cast<Segments*>(arg);
    std::uint8_t* buf = g.buffers + std::size_t{g.handed.fetch_add(1, std::memory_order_relaxed)} * g.segment;
    for (;;) {
        std::uint64_t j;
        pthread_mutex_lock(&g.lock);
        const bool took = take_segment(g, j, true);
        pthread_mutex_unlock(&g.lock);
        if (!took)
            break;
        run_segment(g, j, buf);
    }
    return nullptr;
}

// The whole segments of the `size` bytes from `base` into s, which init
// has just started, then the rest in turn: 0 and the file digested; EINTR
// for a halt; the errno of a failed read; ENOMEM when no memory could be
// had (nothing read then).
int digest_segments(const Algorithm& algo, int fd, bool regular, std::uint64_t base, std::uint64_t size,
                    unsigned threads, Stream& s, sys::Halt& halt) noexcept
{
    const SplitShape shape = split_shape(size, threads);
    auto* g = new (std::nothrow) Segments;
    if (g == nullptr)
        return ENOMEM;
    g->count = size / shape.segment;
    g->ring = std::min(g->count, RING);
    g->slots = new (std::nothrow) SegSlot[g->ring];
    g->buffers = g->slots != nullptr ? sys::alloc_chunks((std::size_t{shape.threads} * shape.segment + FILE_CHUNK - 1) / FILE_CHUNK) : nullptr;
    if (g->buffers == nullptr) {
        delete[] g->slots;
        delete g;
        return ENOMEM;
    }
    g->split = algo.split;
    g->proto = s;
    g->fd = fd;
    g->base = base;
    g->segment = shape.segment;
    std::uint8_t* const buf = g->buffers;
    // A thread that cannot start leaves its share to the others, this one
    // among them.
    Team team;
    team.spread(shape.threads - 1, segment_worker, g);
    int err = 0;
    std::uint8_t result[MAX_SPLIT_RESULT];
    unsigned unlooked = 0;  // results joined since the last look for a halt
    pthread_mutex_lock(&g->lock);
    while (g->joined < g->count && !g->stop) {
        SegSlot& slot = g->slots[g->joined % g->ring];
        if (slot.state == SegState::done) {
            std::memcpy(result, slot.result, algo.split->result_size);
            slot.state = SegState::empty;
            ++g->joined;
            pthread_cond_broadcast(&g->room);
            pthread_mutex_unlock(&g->lock);
            algo.split->join(s, result, g->segment);
            ++unlooked;
        } else {
            // The next result is not there yet: a segment of the caller's
            // own, or a wait, then a look for a halt.
            std::uint64_t j;
            if (take_segment(*g, j, false)) {
                pthread_mutex_unlock(&g->lock);
                run_segment(*g, j, buf);
            } else {
                wait_at_most(g->ready, g->lock, LOOK_NS);
                pthread_mutex_unlock(&g->lock);
            }
            unlooked = LOOK_EVERY;
        }
        // A look is a system call: after a segment of the caller's own or
        // a wait, else after a run of joins, which take little time.
        if (unlooked >= LOOK_EVERY) {
            unlooked = 0;
            if (halt.pending())
                err = EINTR;
        }
        pthread_mutex_lock(&g->lock);
        if (err != 0)
            break;
    }
    g->stop = true;
    pthread_cond_broadcast(&g->room);
    if (err == 0 && g->failed_at < g->cut_at)
        err = g->err;
    const std::uint64_t taken = g->joined * g->segment;
    pthread_mutex_unlock(&g->lock);
    team.join();
    pthread_mutex_destroy(&g->lock);
    pthread_cond_destroy(&g->ready);
    pthread_cond_destroy(&g->room);
    if (err == 0) {
        // The rest in turn: what the file gained, or, where it shrank
        // under the segments, what is left of it from the first segment
        // cut short.
        err = lseek(fd, static_cast<off_t>(base + taken), SEEK_SET) < 0 ? errno : 0;
        if (err == 0)
            err = digest_loop(algo, fd, regular, s, halt, buf, g->segment);
    }
    delete[] g->slots;
    delete g;
    sys::free_chunks(buf);
    return err;
}

}  // namespace

SplitShape split_shape(std::uint64_t size, unsigned threads) noexcept
{
    SplitShape shape;
    const std::uint64_t most = std::max<std::uint64_t>(1, size / THREAD_BYTES);
    shape.threads = static_cast<unsigned>(std::min<std::uint64_t>({std::max(threads, 1u), MAX_THREADS, most}));
    const std::uint64_t even = std::bit_floor(std::max<std::uint64_t>(1, size / (shape.threads * SEGMENTS_PER_THREAD)));
    shape.segment = static_cast<std::size_t>(std::clamp<std::uint64_t>(even, MIN_SEGMENT, SEGMENT));
    return shape;
}

int digest_into(const Algorithm& algo, int fd, Stream& s, unsigned threads) noexcept
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    int err = 0;
    bool started = false;
    const bool regular = S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
    sys::Halt halt;
    if (algo.split != nullptr && S_ISREG(st.st_mode) && sys::positioned_reads()) {
        const off_t at = lseek(fd, 0, SEEK_CUR);
        const std::uint64_t size = at >= 0 && st.st_size > at ? static_cast<std::uint64_t>(st.st_size - at) : 0;
        if (size >= SPLIT_FROM) {
            if (threads == 0)
                threads = default_threads();
            halt.hold();
            err = digest_segments(algo, fd, regular, static_cast<std::uint64_t>(at), size, threads, s, halt);
            if (err != ENOMEM)
                return err;
            // No memory for the segments: all of it in turn, without.
            err = 0;
        }
    }
    // On one processor a reader thread would only take turns with the
    // caller on it; a digest that outruns the reads would only wait for it.
    if (S_ISREG(st.st_mode) && st.st_size >= static_cast<off_t>(READ_AHEAD_FROM) && processors() > 1 &&
        !algo.outruns_reads)
        err = digest_ahead(algo, fd, s, started);
    // Without a thread, the same reads in turn; a small file's (read to
    // its end, whatever it has grown to) into the stack.
    if (!started && S_ISREG(st.st_mode) && st.st_size < static_cast<off_t>(SMALL_FILE)) {
        std::uint8_t small[SMALL_FILE];
        return digest_loop(algo, fd, regular, s, halt, small, sizeof small);
    }
    if (!started)
        err = digest_loop(algo, fd, regular, s, halt);
    return err;
}

int digest_fd(const Algorithm& algo, int fd, std::uint8_t* digest, std::size_t length, unsigned threads) noexcept
{
    Stream s;
    algo.init(s, length != 0 ? length : algo.digest_size);
    const int err = digest_into(algo, fd, s, threads);
    if (err == 0)
        algo.final(s, digest);
    return err;
}

int digest_file(const Algorithm& algo, const char* path, std::uint8_t* digest, std::size_t length,
                unsigned threads) noexcept
{
    if (std::strcmp(path, STDIN_NAME) == 0) {
        const int mode = sys::stdin_binary();
        const int err = digest_fd(algo, STDIN_FILENO, digest, length, threads);
        sys::stdin_restore(mode);
        return err;
    }
    int fd;
    if (const int err = sys::open_file(path, fd); err != 0)
        return err;
    const int err = digest_fd(algo, fd, digest, length, threads);
    close(fd);
    return err;
}

}  // namespace qav
