// SHA-512 (FIPS 180-4) compression with the message schedule in AVX2
// vectors and the rounds on BMI2's rorx.
//
// Scalar, the schedule costs as many instructions as the rounds again, and
// the rounds are bound by how many the CPU can issue. So the schedule,
// with K added, is built in vectors for two blocks at once (two words of
// each per 128-bit lane), during the first block's rounds, and the rounds
// take W + K from memory.
#include "qavengine.h"
#include "qavbytes.h"
#include "qavsha2.h"

#if defined(QAV_X86)

#include <immintrin.h>

#include <utility>

namespace qav::engine {
namespace {

using Word = std::uint64_t;

// FIPS 180-4, 4.1.3: the rotations of SHA-512's Sigma1 and Sigma0.
constexpr int SIGMA1_R0 = 14, SIGMA1_R1 = 18, SIGMA1_R2 = 41;
constexpr int SIGMA0_R0 = 28, SIGMA0_R1 = 34, SIGMA0_R2 = 39;

// Round T of a block, with W(t) + K(t) from the schedule, in the renaming
// of sha2_round (qavsha2.h): a round writes only d and h. Ch is
// (e & f) + (~e & g), on andn and with adds GCC can merge; Maj is
// b ^ ((a ^ b) & (b ^ c)) with b ^ c the last round's a ^ b; Sigma0(a),
// off the path to the next e, is added to the new a at the start of the
// next round, so s0 carries it and a block's last a lacks it until
// block_end.
template <int T>
QAV_INLINE void sha512_round(Word (&v)[8], Word& bc, Word& s0, const Word* WK)
{
    constexpr int a = (8 - T % 8) % 8, b = (a + 1) % 8, d = (a + 3) % 8, e = (a + 4) % 8,
                  f = (a + 5) % 8, g = (a + 6) % 8, h = (a + 7) % 8;
    v[h] += WK[4 * (T / 2) + T % 2];
    v[a] += s0;
    v[h] += rotr(v[e], SIGMA1_R0) ^ rotr(v[e], SIGMA1_R1) ^ rotr(v[e], SIGMA1_R2);
    v[h] += (v[e] & v[f]) + (~v[e] & v[g]);
    v[d] += v[h];
    const Word ab = v[a] ^ v[b];
    v[h] += v[b] ^ (ab & bc);
    s0 = rotr(v[a], SIGMA0_R0) ^ rotr(v[a], SIGMA0_R1) ^ rotr(v[a], SIGMA0_R2);
    bc = ab;
}

// Rounds T... of one block, W + K of round T at WK[4 (T / 2) + T % 2].
template <int... T>
QAV_INLINE void sha512_rounds(Word (&v)[8], Word& bc, Word& s0, const Word* WK, std::integer_sequence<int, T...>)
{
    (sha512_round<T>(v, bc, s0, WK), ...);
}

QAV_INLINE void block_start(Word (&v)[8], Word& bc, Word& s0, const Word* H)
{
    for (int i = 0; i < 8; ++i)
        v[i] = H[i];
    bc = v[1] ^ v[2];
    s0 = 0;
}

// After 80 rounds the renaming is back where it began: a is v[0], still
// without the last round's Sigma0.
QAV_INLINE void block_end(Word (&v)[8], Word s0, Word* H)
{
    v[0] += s0;
    for (int i = 0; i < 8; ++i)
        H[i] += v[i];
}

// No AVX2 rotation of 64-bit words, so each is two shifts, but a rotation
// by 8 is a byte shuffle.
template <int N>
__attribute__((target("avx2"))) QAV_INLINE __m256i srl(__m256i x)
{
    return _mm256_srli_epi64(x, N);
}

template <int N>
__attribute__((target("avx2"))) QAV_INLINE __m256i sll(__m256i x)
{
    return _mm256_slli_epi64(x, N);
}

__attribute__((target("avx2"))) QAV_INLINE __m256i xor3(__m256i x, __m256i y, __m256i z)
{
    return _mm256_xor_si256(_mm256_xor_si256(x, y), z);
}

// Group J of X (words 2J and 2J + 1 of each lane) becomes the group 8 on:
// W(t) = s1(W(t-2)) + W(t-7) + s0(W(t-15)) + W(t-16), two words at once,
// as W(t+1) takes W(t-1), not W(t). Every operation stays within its
// 128-bit lane.
template <int J>
__attribute__((target("avx2"))) QAV_INLINE void next_group(__m256i (&X)[8], __m256i ROTR8)
{
    const __m256i w15 = _mm256_alignr_epi8(X[(J + 1) % 8], X[J], 8);
    const __m256i w7 = _mm256_alignr_epi8(X[(J + 5) % 8], X[(J + 4) % 8], 8);
    const __m256i w2 = X[(J + 7) % 8];
    const __m256i s0 = xor3(_mm256_xor_si256(srl<1>(w15), sll<63>(w15)), _mm256_shuffle_epi8(w15, ROTR8),
                            srl<7>(w15));
    const __m256i s1 = xor3(_mm256_xor_si256(srl<19>(w2), sll<45>(w2)), _mm256_xor_si256(srl<61>(w2), sll<3>(w2)),
                            srl<6>(w2));
    X[J] = _mm256_add_epi64(_mm256_add_epi64(X[J], s0), _mm256_add_epi64(w7, s1));
}

// W + K of a group, both lanes, to WK[0..3]; K holds the group's two.
__attribute__((target("avx2"))) QAV_INLINE void store_wk(Word* WK, const Word* K, __m256i x)
{
    _mm256_store_si256(reinterpret_cast<__m256i*>(WK),
                       _mm256_add_epi64(x, _mm256_broadcastsi128_si256(
                                               _mm_load_si128(reinterpret_cast<const __m128i*>(K)))));
}

// Two rounds of the first block, then the group 8 groups on; WK and K
// point at this turn's groups.
template <int J>
__attribute__((target("avx2,bmi,bmi2"))) QAV_INLINE void step(Word (&v)[8], Word& bc, Word& s0, Word* WK,
                                                              const Word* K, __m256i (&X)[8], __m256i ROTR8)
{
    sha512_rounds(v, bc, s0, WK, std::integer_sequence<int, 2 * J, 2 * J + 1>{});
    next_group<J>(X, ROTR8);
    store_wk(WK + 4 * (8 + J), K + 2 * (8 + J), X[J]);
}

template <int... J>
__attribute__((target("avx2,bmi,bmi2"))) QAV_INLINE void steps(Word (&v)[8], Word& bc, Word& s0, Word* WK,
                                                               const Word* K, __m256i (&X)[8], __m256i ROTR8,
                                                               std::integer_sequence<int, J...>)
{
    (step<J>(v, bc, s0, WK, K, X, ROTR8), ...);
}

}  // namespace

namespace sha512 {

// Two blocks at a time, as OpenSSL's AVX2 code does: the schedule of both,
// one per 128-bit lane, is made during the first block's rounds, and the
// second block's rounds read what it left. The loops roll: 160 rounds
// written out measured slower, likely as they overflow the CPU's
// decoded-instruction cache.
__attribute__((target("avx2,bmi,bmi2"))) void compress_avx2(std::uint64_t* state, const std::uint8_t* blocks,
                                                            std::size_t nblocks) noexcept
{
    // Big-endian 64-bit words from the block's bytes.
    const __m256i BE_SHUFFLE = _mm256_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7,
                                               8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
    // Each 64-bit word rotated right by 8 bits: byte i from byte i + 1.
    const __m256i ROTR8 = _mm256_set_epi8(8, 15, 14, 13, 12, 11, 10, 9, 0, 7, 6, 5, 4, 3, 2, 1,
                                          8, 15, 14, 13, 12, 11, 10, 9, 0, 7, 6, 5, 4, 3, 2, 1);
    // W + K of two blocks: group g (rounds 2g, 2g + 1) of lane L at words
    // 4g + 2L and 4g + 2L + 1.
    alignas(32) Word WKS[4 * 40];

    Word H[8];
    for (int i = 0; i < 8; ++i)
        H[i] = state[i];
    for (std::size_t i = 0; i < nblocks; i += 2) {
        const std::uint8_t* const P0 = blocks + i * SHA512_BLOCK;
        // An odd last block is scheduled in both lanes; no block past the
        // end is read.
        const bool two = i + 1 < nblocks;
        const std::uint8_t* const P1 = two ? P0 + SHA512_BLOCK : P0;
        __m256i X[8];
        for (int j = 0; j < 8; ++j) {
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P0 + 16 * j));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P1 + 16 * j));
            X[j] = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), BE_SHUFFLE);
            store_wk(WKS + 4 * j, SHA512_K + 2 * j, X[j]);
        }
        Word v[8], bc, s0;
        block_start(v, bc, s0, H);
        // Rounds 0 to 63 of the first block, 16 a turn, and groups 8 to 39.
        const Word* K = SHA512_K;
        Word* WK = WKS;
#pragma GCC unroll 1
        for (int t = 0; t < 4; ++t, K += 16, WK += 32)
            steps(v, bc, s0, WK, K, X, ROTR8, std::make_integer_sequence<int, 8>{});
        // Then the rest from the schedule alone: rounds 64 to 79 of the
        // first block and all of the second's, 8 a turn.
#pragma GCC unroll 1
        for (int t = 0; t < 2; ++t, WK += 16)
            sha512_rounds(v, bc, s0, WK, std::make_integer_sequence<int, 8>{});
        block_end(v, s0, H);
        if (two) {
            block_start(v, bc, s0, H);
            WK = WKS + 2;
#pragma GCC unroll 1
            for (int t = 0; t < 10; ++t, WK += 16)
                sha512_rounds(v, bc, s0, WK, std::make_integer_sequence<int, 8>{});
            block_end(v, s0, H);
        }
    }
    for (int j = 0; j < 8; ++j)
        state[j] = H[j];
}

}  // namespace sha512
}  // namespace qav::engine


#endif  // the architecture
