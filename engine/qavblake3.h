// BLAKE3 (O'Connor, Aumasson, Neves, Wilcox-O'Hearn, "BLAKE3: one function,
// fast everywhere", 2020): the compression function and the engine's block
// seam, hash_many, with its CPU variants.
//
// hash_many takes n inputs laid end to end in the caller's bytes, each of
// `blocks` whole 64-byte blocks, and writes each input's 32-byte chaining
// value, little-endian, to out + 32 i. A chunk is 16 blocks (chunk counter
// `counter + i`, CHUNK_START on its first block and CHUNK_END on its last);
// a parent is one block, the two child CVs side by side (counter 0, flag
// PARENT). Since the CVs come out as bytes end to end, a run of them is
// already the input of the parents above them.
#pragma once

#include "qavcpu.h"
#include "qavvariant.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qav::engine {

namespace blake3 {

inline constexpr std::size_t BLOCK = 64;
inline constexpr std::size_t CHUNK = 1024;
inline constexpr std::size_t CHUNK_BLOCKS = CHUNK / BLOCK;
inline constexpr std::size_t KEY_BYTES = 32;
inline constexpr std::size_t OUT_BYTES = 32;

// The domain flags of a compression.
enum Flag : std::uint8_t {
    CHUNK_START = 1 << 0,
    CHUNK_END = 1 << 1,
    PARENT = 1 << 2,
    ROOT = 1 << 3,
    KEYED_HASH = 1 << 4,
    DERIVE_KEY_CONTEXT = 1 << 5,
    DERIVE_KEY_MATERIAL = 1 << 6,
};

// SHA-256's initial words, BLAKE3's key in hash mode.
inline constexpr std::uint32_t IV[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                        0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

// The message word order of round r + 1 is that of round r permuted by
// this; SCHEDULE[r] is round r's order from the block's own.
inline constexpr std::uint8_t PERMUTATION[16] = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};
inline constexpr std::uint8_t ROUNDS = 7;
struct Schedule {
    std::uint8_t s[ROUNDS][16];
};
inline constexpr Schedule SCHEDULE = [] {
    Schedule t{};
    for (int i = 0; i < 16; ++i)
        t.s[0][i] = static_cast<std::uint8_t>(i);
    for (int r = 1; r < ROUNDS; ++r)
        for (int i = 0; i < 16; ++i)
            t.s[r][i] = t.s[r - 1][PERMUTATION[i]];
    return t;
}();

// One compression, all 16 output words: words 0..7 are the next chaining
// value, and all 16 the root's output block (words 8..15 xored with cv).
void compress(const std::uint32_t cv[8], const std::uint8_t block[BLOCK], std::uint32_t block_len,
              std::uint64_t counter, std::uint32_t flags, std::uint32_t out[16]) noexcept;

// The seam: see the file's head. `flags` goes on every block, flags_start
// on each input's first and flags_end on its last; `increment` steps the
// counter from one input to the next (chunks) or keeps it (parents).
using HashMany = void (*)(const std::uint8_t* input, std::size_t n, std::size_t blocks, const std::uint32_t key[8],
                          std::uint64_t counter, bool increment, std::uint8_t flags, std::uint8_t flags_start,
                          std::uint8_t flags_end, std::uint8_t* out) noexcept;

struct Many {
    HashMany hash_many;
    std::size_t lanes;  // inputs it hashes at once
};
using Variant = engine::Variant<Many>;

void hash_many_portable(const std::uint8_t* input, std::size_t n, std::size_t blocks, const std::uint32_t key[8],
                        std::uint64_t counter, bool increment, std::uint8_t flags, std::uint8_t flags_start,
                        std::uint8_t flags_end, std::uint8_t* out) noexcept __asm__("qav_blake3_portable");
void hash_many_sse41(const std::uint8_t* input, std::size_t n, std::size_t blocks, const std::uint32_t key[8],
                     std::uint64_t counter, bool increment, std::uint8_t flags, std::uint8_t flags_start,
                     std::uint8_t flags_end, std::uint8_t* out) noexcept __asm__("qav_blake3_sse41");
void hash_many_avx2(const std::uint8_t* input, std::size_t n, std::size_t blocks, const std::uint32_t key[8],
                    std::uint64_t counter, bool increment, std::uint8_t flags, std::uint8_t flags_start,
                    std::uint8_t flags_end, std::uint8_t* out) noexcept __asm__("qav_blake3_avx2");
void hash_many_avx512(const std::uint8_t* input, std::size_t n, std::size_t blocks, const std::uint32_t key[8],
                      std::uint64_t counter, bool increment, std::uint8_t flags, std::uint8_t flags_start,
                      std::uint8_t flags_end, std::uint8_t* out) noexcept __asm__("qav_blake3_avx512");
void hash_many_neon(const std::uint8_t* input, std::size_t n, std::size_t blocks, const std::uint32_t key[8],
                    std::uint64_t counter, bool increment, std::uint8_t flags, std::uint8_t flags_start,
                    std::uint8_t flags_end, std::uint8_t* out) noexcept __asm__("qav_blake3_neon");

}  // namespace blake3

struct Blake3 {
    static Dispatch<blake3::Many> chosen;
    static void hash_many(const std::uint8_t* input, std::size_t n, std::size_t blocks, const std::uint32_t key[8],
                          std::uint64_t counter, bool increment, std::uint8_t flags, std::uint8_t flags_start,
                          std::uint8_t flags_end, std::uint8_t* out) noexcept
    {
        chosen->hash_many(input, n, blocks, key, counter, increment, flags, flags_start, flags_end, out);
    }
    // Fastest first, the portable form last.
    static const std::span<const blake3::Variant> variants;
};

}  // namespace qav::engine
