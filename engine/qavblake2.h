// BLAKE2b and BLAKE2s, RFC 7693: the compression engines, their CPU
// variants and the portable rounds they share.
//
// The state is h[8], the byte counter t (t0 the low word, t1 the high) and
// the finalization flags f0, f1, all words of the engine's size:
//     state[0..7] = h, state[8] = t0, state[9] = t1, state[10] = f0, state[11] = f1.
// compress(state, blocks, nblocks) is the block seam of every engine here:
// each block adds BLOCK to t, then is compressed with the flags as they
// stand (zero until the final block). BLAKE2's last block is final even
// when full, so the framing holds it back and hands it to final_block,
// which sets f0 and counts only the block's message bytes.
#pragma once

#include "qavbytes.h"
#include "qavengine.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace qav::engine {

// RFC 7693, 2.7: the message word schedule; BLAKE2b's rounds 10 and 11
// take rows 0 and 1 again.
inline constexpr std::uint8_t BLAKE2_SIGMA[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
    {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
    {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

// RFC 7693, 2.6: the initial values, those of SHA-512 and SHA-256.
inline constexpr std::uint64_t BLAKE2B_IV[8] = {0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B,
                                                0xA54FF53A5F1D36F1, 0x510E527FADE682D1, 0x9B05688C2B3E6C1F,
                                                0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179};
inline constexpr std::uint32_t BLAKE2S_IV[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                                0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

// RFC 7693, 2.1: word size, rounds and the G rotations of each.
struct Blake2bFns {
    using Word = std::uint64_t;
    static constexpr int ROUNDS = 12, R1 = 32, R2 = 24, R3 = 16, R4 = 63;
    static constexpr const Word (&IV)[8] = BLAKE2B_IV;
    static QAV_INLINE Word load(const std::uint8_t* p) noexcept { return load_le64(p); }
};

struct Blake2sFns {
    using Word = std::uint32_t;
    static constexpr int ROUNDS = 10, R1 = 16, R2 = 12, R3 = 8, R4 = 7;
    static constexpr const Word (&IV)[8] = BLAKE2S_IV;
    static QAV_INLINE Word load(const std::uint8_t* p) noexcept { return load_le32(p); }
};

// The engines. Word, STATE_WORDS, BLOCK, ORDER as the Merkle-Damgard
// engines have them; MAX_DIGEST and MAX_KEY in bytes.
struct Blake2b {
    using Word = std::uint64_t;
    using Fns = Blake2bFns;
    static constexpr std::size_t STATE_WORDS = 12, BLOCK = 128, MAX_DIGEST = 64, MAX_KEY = 64;
    static constexpr Order ORDER = Order::little;
    static BlockDispatch<Word> chosen;
    static void compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    {
        chosen->compress(state, blocks, nblocks);
    }
    static const std::span<const BlockVariant<Word>> variants;
};

struct Blake2s {
    using Word = std::uint32_t;
    using Fns = Blake2sFns;
    static constexpr std::size_t STATE_WORDS = 12, BLOCK = 64, MAX_DIGEST = 32, MAX_KEY = 32;
    static constexpr Order ORDER = Order::little;
    static BlockDispatch<Word> chosen;
    static void compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    {
        chosen->compress(state, blocks, nblocks);
    }
    static const std::span<const BlockVariant<Word>> variants;
};

// The last block, whose first `bytes` bytes (0 to BLOCK) are message and
// the rest zeros: f0 set and t grown by `bytes`. The seam adds BLOCK, so t
// first drops by BLOCK - bytes; the counter is modulo 2^(2w), and so is
// this, borrow and carry included.
template <class E, class C>
QAV_INLINE void final_block(typename E::Word* state, const std::uint8_t* block, std::size_t bytes,
                            C&& compress) noexcept
{
    using Word = typename E::Word;
    const Word back = static_cast<Word>(E::BLOCK - bytes);
    state[9] -= state[8] < back;
    state[8] -= back;
    state[10] = ~Word{0};
    compress(state, block, 1);
}

template <class E>
QAV_INLINE void final_block(typename E::Word* state, const std::uint8_t* block, std::size_t bytes) noexcept
{
    final_block<E>(state, block, bytes, E::compress);
}

// RFC 7693, 3.1 and 3.2: the mixing function and the rounds, for whole
// blocks. The rounds are written out, so every message index is a constant.
template <class F>
QAV_INLINE constexpr typename F::Word blake2_rotr(typename F::Word v, int s) noexcept
{
    return (v >> s) | (v << (8 * sizeof(typename F::Word) - s));
}

// The four G of a column or a diagonal step, operation by operation
// across the four: every operation of the chain is then older than the
// three others' next ones, and the CPU, which issues the oldest ready
// first, keeps the chain moving. a + m comes first: it does not wait for
// b, so the chain through b is one add.
template <bool DIAG>
inline constexpr int B2A(std::size_t i) noexcept { return static_cast<int>(i); }
template <bool DIAG>
inline constexpr int B2B(std::size_t i) noexcept { return 4 + static_cast<int>((i + DIAG) % 4); }
template <bool DIAG>
inline constexpr int B2C(std::size_t i) noexcept { return 8 + static_cast<int>((i + 2 * DIAG) % 4); }
template <bool DIAG>
inline constexpr int B2D(std::size_t i) noexcept { return 12 + static_cast<int>((i + 3 * DIAG) % 4); }

template <class F, bool DIAG, int RD, int RB, std::size_t... I>
QAV_INLINE void blake2_half(typename F::Word (&v)[16], const std::uint8_t* block, const std::uint8_t* idx,
                            std::index_sequence<I...>) noexcept
{
    ((v[B2A<DIAG>(I)] += F::load(block + sizeof(typename F::Word) * idx[2 * I])), ...);
    ((v[B2A<DIAG>(I)] += v[B2B<DIAG>(I)]), ...);
    ((v[B2D<DIAG>(I)] = blake2_rotr<F>(v[B2D<DIAG>(I)] ^ v[B2A<DIAG>(I)], RD)), ...);
    ((v[B2C<DIAG>(I)] += v[B2D<DIAG>(I)]), ...);
    ((v[B2B<DIAG>(I)] = blake2_rotr<F>(v[B2B<DIAG>(I)] ^ v[B2C<DIAG>(I)], RB)), ...);
}

template <class F, int R>
QAV_INLINE void blake2_round(typename F::Word (&v)[16], const std::uint8_t* m) noexcept
{
    constexpr const std::uint8_t(&s)[16] = BLAKE2_SIGMA[R % 10];
    // Each round loads its words anew: loads the compiler could share
    // between rounds become values that it keeps, in the stack, as the
    // state takes every register.
    __asm__("" : "+r"(m));
    constexpr auto FOUR = std::make_index_sequence<4>{};
    blake2_half<F, false, F::R1, F::R2>(v, m, s, FOUR);
    blake2_half<F, false, F::R3, F::R4>(v, m, s + 1, FOUR);
    blake2_half<F, true, F::R1, F::R2>(v, m, s + 8, FOUR);
    blake2_half<F, true, F::R3, F::R4>(v, m, s + 9, FOUR);
}

template <class F, int... R>
QAV_INLINE void blake2_rounds(typename F::Word (&v)[16], const std::uint8_t* m,
                              std::integer_sequence<int, R...>) noexcept
{
    (blake2_round<F, R>(v, m), ...);
}

template <class F>
QAV_INLINE void blake2_blocks(typename F::Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    using Word = typename F::Word;
    constexpr std::size_t BLOCK = 16 * sizeof(Word);
    for (; nblocks > 0; --nblocks, blocks += BLOCK) {
        state[8] += BLOCK;
        state[9] += state[8] < BLOCK;
        // The message words are read from the block where a round needs
        // them: a copy would cost a store and a load of each, with the
        // registers all taken by the state.
        Word v[16];
        for (int i = 0; i < 8; ++i) {
            v[i] = state[i];
            v[i + 8] = F::IV[i];
        }
        for (int i = 0; i < 4; ++i)
            v[12 + i] ^= state[8 + i];
        blake2_rounds<F>(v, blocks, std::make_integer_sequence<int, F::ROUNDS>{});
        for (int i = 0; i < 8; ++i)
            state[i] ^= v[i] ^ v[i + 8];
    }
}

// The variants, each defined in a unit of its own; only those of this
// architecture are built and listed.
namespace blake2b {
void compress_portable(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_blake2b_portable");
void compress_bmi2(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_blake2b_bmi2");
void compress_avx2(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_blake2b_avx2");
void compress_avx512(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_blake2b_avx512");
}  // namespace blake2b

namespace blake2s {
void compress_portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_blake2s_portable");
void compress_bmi2(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_blake2s_bmi2");
void compress_sse41(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_blake2s_sse41");
void compress_avx512(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_blake2s_avx512");
}  // namespace blake2s

}  // namespace qav::engine
