// BLAKE3 (O'Connor, Aumasson, Neves, Wilcox-O'Hearn, 2020): the tree over
// the engine's hash_many. Chunks of 1024 bytes are the leaves; a parent
// hashes its two children's chaining values; the left subtree of every
// parent holds a power-of-two number of chunks, as many as fit while the
// right keeps at least one byte. Hash, keyed hash and key derivation differ
// only in the key and the flags; the root can give any number of bytes.
#pragma once

#include "engine/qavblake3.h"

#include <cstddef>
#include <cstdint>

namespace qav::blake3 {

using engine::blake3::BLOCK;
using engine::blake3::CHUNK;
using engine::blake3::KEY_BYTES;
using engine::blake3::OUT_BYTES;

// Chunk counters stay below 2^54 (2^64 bytes). The stack of subtree
// chaining values holds one per bit of the chunk count, and the two
// halves of the last subtree until more input says their parent is not
// the root: 55 at most.
inline constexpr std::size_t MAX_DEPTH = 56;

// What the root compression needs, from which any number of output bytes
// can be read, from any offset.
struct Output {
    std::uint32_t cv[8];
    std::uint8_t block[BLOCK];
    std::uint64_t counter;
    std::uint32_t block_len;
    std::uint32_t flags;
};

// Output bytes [offset, offset + len) of the root.
void read_output(const Output& root, std::uint64_t offset, std::uint8_t* out, std::size_t len) noexcept;

// A streaming digest: the key and mode, the chunk being filled (its chaining
// value, the block not yet compressed, which is the chunk's last until more
// bytes come), and the chaining values of the subtrees to its left.
// Plain data, no pointers: it may be copied and stored as it is.
struct State {
    std::uint32_t key[8];
    std::uint32_t cv[8];          // the chunk's chaining value so far
    std::uint64_t chunk_counter;  // the chunk's index in the input
    std::uint8_t block[BLOCK];    // the chunk's bytes not yet compressed
    std::uint8_t block_len;       // 0..64
    std::uint8_t blocks_done;     // blocks of the chunk compressed, 0..15
    std::uint8_t flags;           // 0, KEYED_HASH or DERIVE_KEY_MATERIAL
    std::uint8_t stack_len;       // entries of stack in use
    std::uint8_t stack[MAX_DEPTH][OUT_BYTES];
};

// The three modes. derive_key's context is hashed to the key of the second
// stage here; its material is then the input.
void init(State& s) noexcept;
void init_keyed(State& s, const std::uint8_t key[KEY_BYTES]) noexcept;
void init_derive_key(State& s, const char* context, std::size_t context_len) noexcept;

// Appends bytes; whole chunks go to hash_many in power-of-two subtrees.
// Up to a chunk is kept back while it may be the last. A piece of 2 MiB
// or more may be shared among up to `threads` threads (0: one for each
// processor this process may run on), which take no signals; where one
// cannot start, the others do its share. The answer is the same for any
// number of threads.
void update(State& s, const std::uint8_t* p, std::size_t n, unsigned threads = 1) noexcept;

// The root of what was appended so far; the state is unchanged and may take
// more bytes.
Output root(const State& s) noexcept;

// The first `len` bytes of the output (32 is the digest; any length reads
// further into the same stream).
inline void final(const State& s, std::uint8_t* out, std::size_t len) noexcept { read_output(root(s), 0, out, len); }

// One-shot digests of n bytes, `len` output bytes, on up to `threads`
// threads as update says.
void hash(const std::uint8_t* p, std::size_t n, std::uint8_t* out, std::size_t len = OUT_BYTES,
          unsigned threads = 1) noexcept;
void keyed_hash(const std::uint8_t key[KEY_BYTES], const std::uint8_t* p, std::size_t n, std::uint8_t* out,
                std::size_t len = OUT_BYTES, unsigned threads = 1) noexcept;
void derive_key(const char* context, std::size_t context_len, const std::uint8_t* material, std::size_t n,
                std::uint8_t* out, std::size_t len = OUT_BYTES, unsigned threads = 1) noexcept;

// The chaining value of a whole subtree of `chunks` chunks (a power of two)
// starting at chunk `counter` (a multiple of it): its root is not the
// whole input's. For the stream, the tests and the benchmarks.
void subtree_cv(const std::uint32_t key[8], std::uint8_t flags, const std::uint8_t* p, std::uint64_t chunks,
                std::uint64_t counter, std::uint8_t out[OUT_BYTES]) noexcept;

// The chaining values of the two halves of a whole subtree, as subtree_cv
// takes them (chunks a power of two, at least 2): without the parent over
// them, which may be the root.
void subtree_halves(const std::uint32_t key[8], std::uint8_t flags, const std::uint8_t* p, std::uint64_t chunks,
                    std::uint64_t counter, std::uint8_t out[2 * OUT_BYTES]) noexcept;

// Appends a whole subtree of `chunks` chunks (a power of two, at least 2)
// at s.chunk_counter (a multiple of it) by its halves' chaining values, as
// update would append its bytes. s holds no bytes of a chunk begun: it has
// taken whole subtrees alone so far, through this.
void append_subtree(State& s, const std::uint8_t halves[2 * OUT_BYTES], std::uint64_t chunks) noexcept;

}  // namespace qav::blake3
