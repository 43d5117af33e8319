// RIPEMD-160, H. Dobbertin, A. Bosselaers and B. Preneel, "RIPEMD-160: A
// Strengthened Version of RIPEMD" (1996): the portable engine. Kept for
// interoperability with systems that name it.
#include "qavrmdsm3.h"
#include "qavbytes.h"

#include <utility>

namespace qav::engine {
namespace {

// The paper's message word order, left line r and right line r', by step.
constexpr std::uint8_t R_LEFT[80] = {
    0, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,  //
    7, 4,  13, 1,  10, 6,  15, 3,  12, 0,  9,  5,  2,  14, 11, 8,   //
    3, 10, 14, 4,  9,  15, 8,  1,  2,  7,  0,  6,  13, 11, 5,  12,  //
    1, 9,  11, 10, 0,  8,  12, 4,  13, 3,  7,  15, 14, 5,  6,  2,   //
    4, 0,  5,  9,  7,  12, 2,  10, 14, 1,  3,  8,  11, 6,  15, 13,
};
constexpr std::uint8_t R_RIGHT[80] = {
    5,  14, 7,  0, 9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12,  //
    6,  11, 3,  7, 0, 13, 5,  10, 14, 15, 8,  12, 4,  9,  1,  2,   //
    15, 5,  1,  3, 7, 14, 6,  9,  11, 8,  12, 2,  10, 0,  4,  13,  //
    8,  6,  4,  1, 3, 11, 15, 0,  5,  12, 2,  13, 9,  7,  10, 14,  //
    12, 15, 10, 4, 1, 5,  8,  7,  6,  2,  13, 14, 0,  3,  9,  11,
};
// Its rotations, s and s'.
constexpr std::uint8_t S_LEFT[80] = {
    11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,   //
    7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12,  //
    11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,  5,  12, 7,  5,   //
    11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,  8,  6,  5,  12,  //
    9,  15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6,
};
constexpr std::uint8_t S_RIGHT[80] = {
    8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,   //
    9,  13, 15, 7,  12, 8,  9,  11, 7,  7,  12, 7,  6,  15, 13, 11,  //
    9,  7,  15, 11, 8,  6,  6,  14, 12, 13, 5,  14, 13, 13, 7,  5,   //
    15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,  12, 5,  15, 8,   //
    8,  5,  12, 9,  12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11,
};
// The constants of the five rounds of each line.
constexpr std::uint32_t K_LEFT[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr std::uint32_t K_RIGHT[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};

// f(j; x, y, z) of the paper, by function number 0 to 4 (f1 to f5); the
// left line runs them in order, the right in reverse. x is the newest
// word, so each form does as little as it can after x arrives: f2 and f4
// keep the work on y and z ahead of it, and f4's two terms never share a
// bit, so its OR is an ADD that folds into the step's sum.
template <int F>
QAV_INLINE std::uint32_t f(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    if constexpr (F == 0)
        return x ^ y ^ z;
    else if constexpr (F == 1)
        return z ^ (x & (y ^ z));
    else if constexpr (F == 2)
        return (x | ~y) ^ z;
    else if constexpr (F == 3)
        return (x & z) + (y & ~z);
    else
        return x ^ (y | ~z);
}

// Step J of one line: A = rol(A + f(B, C, D) + X[r] + K, s) + E and C =
// rol(C, 10), the five words renamed instead of moved. At step J, A is
// v[-J mod 5], B the next and so on, so a step writes only A and C.
template <bool RIGHT, int J>
QAV_INLINE void step(std::uint32_t (&v)[5], const std::uint8_t* block) noexcept
{
    constexpr int a = (5 - J % 5) % 5, b = (a + 1) % 5, c = (a + 2) % 5, d = (a + 3) % 5, e = (a + 4) % 5;
    constexpr int round = J / 16;
    constexpr int r = RIGHT ? R_RIGHT[J] : R_LEFT[J];
    constexpr int s = RIGHT ? S_RIGHT[J] : S_LEFT[J];
    constexpr std::uint32_t k = RIGHT ? K_RIGHT[round] : K_LEFT[round];
    constexpr int fn = RIGHT ? 4 - round : round;
    // The word straight from the block: each is read ten times, and as a
    // memory operand it takes no register of the two lines' ten.
    std::uint32_t sum = v[a] + load_le32(block + 4 * r);
    if constexpr (k != 0)
        sum += k;
    v[a] = rotl(sum + f<fn>(v[b], v[c], v[d]), s) + v[e];
    v[c] = rotl(v[c], 10);
}

// The two lines side by side, step for step, so the CPU overlaps their
// dependency chains.
template <int... J>
QAV_INLINE void steps(std::uint32_t (&left)[5], std::uint32_t (&right)[5], const std::uint8_t* block,
                      std::integer_sequence<int, J...>) noexcept
{
    ((step<false, J>(left, block), step<true, J>(right, block)), ...);
}

}  // namespace

void ripemd160::compress_portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    std::uint32_t h0 = state[0], h1 = state[1], h2 = state[2], h3 = state[3], h4 = state[4];
    for (; nblocks > 0; --nblocks, blocks += 64) {
        std::uint32_t left[5] = {h0, h1, h2, h3, h4};
        std::uint32_t right[5] = {h0, h1, h2, h3, h4};
        steps(left, right, blocks, std::make_integer_sequence<int, 80>{});
        // After 80 steps (a multiple of 5) the names are back in place.
        const std::uint32_t t = h1 + left[2] + right[3];
        h1 = h2 + left[3] + right[4];
        h2 = h3 + left[4] + right[0];
        h3 = h4 + left[0] + right[1];
        h4 = h0 + left[1] + right[2];
        h0 = t;
    }
    state[0] = h0;
    state[1] = h1;
    state[2] = h2;
    state[3] = h3;
    state[4] = h4;
}

namespace {
constexpr BlockVariant<std::uint32_t> RIPEMD160_VARIANTS[] = {{{ripemd160::compress_portable}, "ripemd160_portable", 0}};
}  // namespace
const std::span<const BlockVariant<std::uint32_t>> Ripemd160::variants = RIPEMD160_VARIANTS;

}  // namespace qav::engine
