// BLAKE3's tree, streaming and one-shot, over the engine's hash_many.
#include "qavblake3.h"

#include "qavpool.h"

#include "engine/qavbytes.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include <pthread.h>

namespace qav::blake3 {

namespace eb = engine::blake3;
using engine::Blake3;

namespace {

// Chunks hashed at once before their parents are: their CVs and the level
// above fit in 12 KiB of stack, and only the top eight levels of parents
// run on fewer inputs than the widest variant takes.
constexpr std::uint64_t BATCH = 256;

void parent_cv(const std::uint32_t key[8], std::uint8_t flags, const std::uint8_t pair[2 * OUT_BYTES],
               std::uint8_t out[OUT_BYTES]) noexcept
{
    Blake3::hash_many(pair, 1, 1, key, 0, false, static_cast<std::uint8_t>(flags | eb::PARENT), 0, 0, out);
}

void words_of(const std::uint8_t* p, std::uint32_t out[8]) noexcept
{
    for (int i = 0; i < 8; ++i)
        out[i] = load_le32(p + 4 * i);
}

void reset_chunk(State& s) noexcept
{
    std::memcpy(s.cv, s.key, sizeof s.cv);
    s.block_len = 0;
    s.blocks_done = 0;
}

std::uint32_t start_flag(const State& s) noexcept { return s.blocks_done == 0 ? eb::CHUNK_START : 0; }

// A block of the chunk that is not its last.
void chunk_block(State& s, const std::uint8_t* block) noexcept
{
    std::uint32_t out[16];
    eb::compress(s.cv, block, BLOCK, s.chunk_counter, s.flags | start_flag(s), out);
    std::memcpy(s.cv, out, sizeof s.cv);
    ++s.blocks_done;
}

// At most the rest of the chunk; its last block stays in s.block.
void chunk_update(State& s, const std::uint8_t* p, std::size_t n) noexcept
{
    while (n > 0) {
        if (s.block_len == BLOCK) {
            chunk_block(s, s.block);
            s.block_len = 0;
        }
        if (s.block_len == 0 && n > BLOCK) {
            chunk_block(s, p);
            p += BLOCK;
            n -= BLOCK;
            continue;
        }
        const std::size_t take = std::min(BLOCK - s.block_len, n);
        std::memcpy(s.block + s.block_len, p, take);
        s.block_len = static_cast<std::uint8_t>(s.block_len + take);
        p += take;
        n -= take;
    }
}

Output chunk_output(const State& s) noexcept
{
    Output o;
    std::memcpy(o.cv, s.cv, sizeof o.cv);
    std::memset(o.block, 0, sizeof o.block);
    std::memcpy(o.block, s.block, s.block_len);
    o.counter = s.chunk_counter;
    o.block_len = s.block_len;
    o.flags = s.flags | start_flag(s) | eb::CHUNK_END;
    return o;
}

void output_cv(const Output& o, std::uint8_t out[OUT_BYTES]) noexcept
{
    std::uint32_t w[16];
    eb::compress(o.cv, o.block, o.block_len, o.counter, o.flags, w);
    for (int i = 0; i < 8; ++i)
        store_le32(out + 4 * i, w[i]);
}

// Merges the stack's top pairs until it holds one entry per bit of
// `chunks`: called when more input is known to follow, so that none of
// these parents is the root.
void merge_to(State& s, std::uint64_t chunks) noexcept
{
    const auto keep = static_cast<std::size_t>(std::popcount(chunks));
    while (s.stack_len > keep) {
        --s.stack_len;
        std::uint8_t merged[OUT_BYTES];
        parent_cv(s.key, s.flags, s.stack[s.stack_len - 1], merged);
        std::memcpy(s.stack[s.stack_len - 1], merged, OUT_BYTES);
    }
}

// The CV of a subtree that starts at chunk `at`: what lies to its left
// is merged first, as far as `at` says.
void push_cv(State& s, const std::uint8_t cv[OUT_BYTES], std::uint64_t at) noexcept
{
    merge_to(s, at);
    std::memcpy(s.stack[s.stack_len++], cv, OUT_BYTES);
}

void init_with(State& s, const std::uint32_t key[8], std::uint8_t flags) noexcept
{
    std::memcpy(s.key, key, sizeof s.key);
    s.flags = flags;
    s.chunk_counter = 0;
    s.stack_len = 0;
    std::memset(s.block, 0, sizeof s.block);
    reset_chunk(s);
}

// The CVs of the two halves of a subtree of `chunks` chunks (a power of two,
// at least 2), without the parent over them: that may be the root.
void children(const std::uint32_t key[8], std::uint8_t flags, const std::uint8_t* p, std::uint64_t chunks,
              std::uint64_t counter, std::uint8_t out[2 * OUT_BYTES]) noexcept
{
    if (chunks > BATCH) {
        const std::uint64_t half = chunks / 2;
        subtree_cv(key, flags, p, half, counter, out);
        subtree_cv(key, flags, p + half * CHUNK, half, counter + half, out + OUT_BYTES);
        return;
    }
    alignas(64) std::uint8_t cvs[BATCH * OUT_BYTES];
    alignas(64) std::uint8_t up[BATCH / 2 * OUT_BYTES];
    const auto n = static_cast<std::size_t>(chunks);
    Blake3::hash_many(p, n, eb::CHUNK_BLOCKS, key, counter, true, flags, eb::CHUNK_START, eb::CHUNK_END, cvs);
    std::uint8_t* from = cvs;
    std::uint8_t* to = up;
    const auto parent = static_cast<std::uint8_t>(flags | eb::PARENT);
    for (std::size_t m = n; m > 2; m /= 2) {
        Blake3::hash_many(from, m / 2, 1, key, 0, false, parent, 0, 0, to);
        std::swap(from, to);
    }
    std::memcpy(out, from, 2 * OUT_BYTES);
}

// Threads for a long input: each takes whole subtrees of UNIT_MIN chunks
// or more in turn (many more subtrees than threads, so none waits long on
// the last), and their CVs are merged as one thread would. The tree is the
// same for any number of threads, so is the answer.
constexpr std::uint64_t UNIT_MIN = 128;  // chunks
constexpr std::uint64_t MAX_UNITS = 1024;
constexpr std::uint64_t CHUNKS_PER_THREAD = 1024;  // below 1 MiB a thread costs more than it saves
constexpr unsigned MAX_TREE_THREADS = 64;

struct Shared {
    const std::uint32_t* key;
    std::uint8_t flags;
    const std::uint8_t* p;
    std::uint64_t unit, counter, units;
    std::uint8_t* cvs;
    std::atomic<unsigned> next{0};  // 32 bits: lock-free on every target, no libatomic
};

void run_units(Shared& w) noexcept
{
    for (std::uint64_t j; (j = w.next.fetch_add(1, std::memory_order_relaxed)) < w.units;)
        subtree_cv(w.key, w.flags, w.p + j * w.unit * CHUNK, w.unit, w.counter + j * w.unit, w.cvs + j * OUT_BYTES);
}

void* worker(void* arg) noexcept
{
    run_units(*static_cast<Shared*>(arg));
    return nullptr;
}

void children_parallel(const std::uint32_t key[8], std::uint8_t flags, const std::uint8_t* p, std::uint64_t chunks,
                       std::uint64_t counter, std::uint8_t out[2 * OUT_BYTES], unsigned threads) noexcept
{
    const std::uint64_t unit = std::max(UNIT_MIN, chunks / MAX_UNITS);
    const std::uint64_t units = chunks / unit;
    const std::uint64_t most = std::min<std::uint64_t>({MAX_TREE_THREADS, units, chunks / CHUNKS_PER_THREAD});
    // The processors are asked for only where the input is long enough to share.
    if (threads == 0 && most >= 2)
        threads = processors();
    threads = static_cast<unsigned>(std::min<std::uint64_t>(threads, most));
    if (threads < 2) {
        children(key, flags, p, chunks, counter, out);
        return;
    }
    alignas(64) std::uint8_t cvs[MAX_UNITS * OUT_BYTES];
    Shared w;
    w.key = key;
    w.flags = flags;
    w.p = p;
    w.unit = unit;
    w.counter = counter;
    w.units = units;
    w.cvs = cvs;
    // A thread that cannot start leaves its share to the others, this one
    // among them.
    Team team;
    team.spread(threads - 1, worker, &w);
    run_units(w);
    team.join();
    alignas(64) std::uint8_t up[MAX_UNITS / 2 * OUT_BYTES];
    std::uint8_t* from = cvs;
    std::uint8_t* to = up;
    const auto parent = static_cast<std::uint8_t>(flags | eb::PARENT);
    for (std::uint64_t m = units; m > 2; m /= 2) {
        Blake3::hash_many(from, static_cast<std::size_t>(m / 2), 1, key, 0, false, parent, 0, 0, to);
        std::swap(from, to);
    }
    std::memcpy(out, from, 2 * OUT_BYTES);
}


}  // namespace

void subtree_cv(const std::uint32_t key[8], std::uint8_t flags, const std::uint8_t* p, std::uint64_t chunks,
                std::uint64_t counter, std::uint8_t out[OUT_BYTES]) noexcept
{
    if (chunks == 1) {
        Blake3::hash_many(p, 1, eb::CHUNK_BLOCKS, key, counter, true, flags, eb::CHUNK_START, eb::CHUNK_END, out);
        return;
    }
    std::uint8_t pair[2 * OUT_BYTES];
    children(key, flags, p, chunks, counter, pair);
    parent_cv(key, flags, pair, out);
}

void subtree_halves(const std::uint32_t key[8], std::uint8_t flags, const std::uint8_t* p, std::uint64_t chunks,
                    std::uint64_t counter, std::uint8_t out[2 * OUT_BYTES]) noexcept
{
    children(key, flags, p, chunks, counter, out);
}

void append_subtree(State& s, const std::uint8_t halves[2 * OUT_BYTES], std::uint64_t chunks) noexcept
{
    // As update pushes a whole subtree: its halves, so that with nothing
    // after them their parent is the root.
    push_cv(s, halves, s.chunk_counter);
    push_cv(s, halves + OUT_BYTES, s.chunk_counter + chunks / 2);
    s.chunk_counter += chunks;
}

void init(State& s) noexcept { init_with(s, eb::IV, 0); }

void init_keyed(State& s, const std::uint8_t key[KEY_BYTES]) noexcept
{
    std::uint32_t k[8];
    words_of(key, k);
    init_with(s, k, eb::KEYED_HASH);
}

void init_derive_key(State& s, const char* context, std::size_t context_len) noexcept
{
    init_with(s, eb::IV, eb::DERIVE_KEY_CONTEXT);
    update(s, reinterpret_cast<const std::uint8_t*>(context), context_len);
    std::uint8_t ck[KEY_BYTES];
    final(s, ck, sizeof ck);
    std::uint32_t k[8];
    words_of(ck, k);
    init_with(s, k, eb::DERIVE_KEY_MATERIAL);
}

void update(State& s, const std::uint8_t* p, std::size_t n, unsigned threads) noexcept
{
    if (n == 0)
        return;
    const std::size_t have = s.blocks_done * BLOCK + s.block_len;
    if (have > 0) {
        const std::size_t take = std::min(CHUNK - have, n);
        chunk_update(s, p, take);
        p += take;
        n -= take;
        if (n == 0)
            return;
        // The chunk is whole and more follows: it is not the last.
        std::uint8_t cv[OUT_BYTES];
        output_cv(chunk_output(s), cv);
        push_cv(s, cv, s.chunk_counter);
        ++s.chunk_counter;
        reset_chunk(s);
    }
    // Whole subtrees, each of as many chunks as there are and as the
    // counter's alignment allows. A subtree's halves go to the stack as two
    // CVs: with nothing after them, their parent is the root.
    while (n > CHUNK) {
        std::uint64_t size = std::bit_floor(static_cast<std::uint64_t>(n / CHUNK));
        while ((s.chunk_counter & (size - 1)) != 0)
            size >>= 1;
        if (size == 1) {
            std::uint8_t cv[OUT_BYTES];
            subtree_cv(s.key, s.flags, p, 1, s.chunk_counter, cv);
            push_cv(s, cv, s.chunk_counter);
        } else {
            std::uint8_t pair[2 * OUT_BYTES];
            children_parallel(s.key, s.flags, p, size, s.chunk_counter, pair, threads);
            push_cv(s, pair, s.chunk_counter);
            push_cv(s, pair + OUT_BYTES, s.chunk_counter + size / 2);
        }
        s.chunk_counter += size;
        p += size * CHUNK;
        n -= static_cast<std::size_t>(size * CHUNK);
    }
    if (n > 0) {
        chunk_update(s, p, n);
        merge_to(s, s.chunk_counter);
    }
}

Output root(const State& s) noexcept
{
    Output o;
    std::size_t i = s.stack_len;
    const auto parent = [&s](const std::uint8_t* left, const std::uint8_t* right) {
        Output q;
        std::memcpy(q.cv, s.key, sizeof q.cv);
        std::memcpy(q.block, left, OUT_BYTES);
        std::memcpy(q.block + OUT_BYTES, right, OUT_BYTES);
        q.counter = 0;
        q.block_len = BLOCK;
        q.flags = s.flags | eb::PARENT;
        return q;
    };
    if (s.blocks_done > 0 || s.block_len > 0 || i == 0) {
        o = chunk_output(s);
    } else {
        // The input ended with a whole subtree: its halves are the top two.
        o = parent(s.stack[i - 2], s.stack[i - 1]);
        i -= 2;
    }
    while (i-- > 0) {
        std::uint8_t cv[OUT_BYTES];
        output_cv(o, cv);
        o = parent(s.stack[i], cv);
    }
    return o;
}

void read_output(const Output& root, std::uint64_t offset, std::uint8_t* out, std::size_t len) noexcept
{
    std::uint64_t t = offset / BLOCK;
    auto skip = static_cast<std::size_t>(offset % BLOCK);
    while (len > 0) {
        std::uint32_t w[16];
        eb::compress(root.cv, root.block, root.block_len, t, root.flags | eb::ROOT, w);
        std::uint8_t block[BLOCK];
        for (int i = 0; i < 16; ++i)
            store_le32(block + 4 * i, w[i]);
        const std::size_t take = std::min(BLOCK - skip, len);
        std::memcpy(out, block + skip, take);
        out += take;
        len -= take;
        skip = 0;
        ++t;
    }
}

void hash(const std::uint8_t* p, std::size_t n, std::uint8_t* out, std::size_t len, unsigned threads) noexcept
{
    State s;
    init(s);
    update(s, p, n, threads);
    final(s, out, len);
}

void keyed_hash(const std::uint8_t key[KEY_BYTES], const std::uint8_t* p, std::size_t n, std::uint8_t* out,
                std::size_t len, unsigned threads) noexcept
{
    State s;
    init_keyed(s, key);
    update(s, p, n, threads);
    final(s, out, len);
}

void derive_key(const char* context, std::size_t context_len, const std::uint8_t* material, std::size_t n,
                std::uint8_t* out, std::size_t len, unsigned threads) noexcept
{
    State s;
    init_derive_key(s, context, context_len);
    update(s, material, n, threads);
    final(s, out, len);
}

}  // namespace qav::blake3
