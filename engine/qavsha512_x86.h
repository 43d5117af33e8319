// SHA-512 (FIPS 180-4) compression on x86: the rounds on BMI2's rorx with
// the message schedule in vectors, shared by the variants. Each variant's
// unit includes this under its own target and gives it a Schedule: the
// small sigmas of four words at once (sigma0, sigma1) and the Round that
// measured faster beside them.
//
// Scalar, the schedule costs as many instructions as the rounds again, and
// the rounds are bound by how many the CPU can issue. So the schedule,
// with K added, is built in vectors for two blocks at once (two words of
// each per 128-bit lane), during the first block's rounds, and the rounds
// take W + K from memory.
#pragma once

#include "qavbytes.h"
#include "qavintrin.h"
#include "qavsha2.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace qav::engine {
namespace {

using Word = std::uint64_t;

// FIPS 180-4, 4.1.3: the rotations of SHA-512's Sigma1 and Sigma0.
constexpr int SIGMA1_R0 = 14, SIGMA1_R1 = 18, SIGMA1_R2 = 41;
constexpr int SIGMA0_R0 = 28, SIGMA0_R1 = 34, SIGMA0_R2 = 39;

// Keeps x in a register as it is: GCC's reassociation would otherwise
// regroup the round's sums into longer chains. It emits nothing. (i386
// holds a word in two registers and has none to spare: no hold there.)
QAV_INLINE void hold(Word& x)
{
#if defined(__x86_64__)
    __asm__("" : "+r"(x));
#else
    (void)x;
#endif
}

// A block's working variables, in the renaming of sha2_round (qavsha2.h):
// a round writes only d and h. x and y are what a round leaves the next.
struct Working {
    Word v[8];
    Word x, y;
};

// Two ways to group a round's sums; a variant takes the one that measured
// faster beside its schedule.
//
// SumsInH collects T1 in h, as FIPS 180-4 writes it. Ch is (e & f) +
// (~e & g), on andn and with adds GCC can merge; Maj is
// b ^ ((a ^ b) & (b ^ c)), x holding b ^ c, the last round's a ^ b.
// Sigma0(a), off the path to the next e, is added to the new a at the
// start of the next round, so y carries it, and a block's last a lacks it
// until end().
struct SumsInH {
    static QAV_INLINE void start(Working& w, const Word* H)
    {
        for (int i = 0; i < 8; ++i)
            w.v[i] = H[i];
        w.x = w.v[1] ^ w.v[2];
        w.y = 0;
    }

    template <int T>
    static QAV_INLINE void round(Working& w, Word wk)
    {
        constexpr int a = (8 - T % 8) % 8, b = (a + 1) % 8, d = (a + 3) % 8, e = (a + 4) % 8,
                      f = (a + 5) % 8, g = (a + 6) % 8, h = (a + 7) % 8;
        Word (&v)[8] = w.v;
        v[h] += wk;
        v[a] += w.y;
        v[h] += rotr(v[e], SIGMA1_R0) ^ rotr(v[e], SIGMA1_R1) ^ rotr(v[e], SIGMA1_R2);
        v[h] += (v[e] & v[f]) + (~v[e] & v[g]);
        v[d] += v[h];
        const Word ab = v[a] ^ v[b];
        v[h] += v[b] ^ (ab & w.x);
        w.y = rotr(v[a], SIGMA0_R0) ^ rotr(v[a], SIGMA0_R1) ^ rotr(v[a], SIGMA0_R2);
        w.x = ab;
    }

    static QAV_INLINE void end(Working& w, Word* H)
    {
        w.v[0] += w.y;
        for (int i = 0; i < 8; ++i)
            H[i] += w.v[i];
    }
};

// ShortChains groups the sums so that each chain from a round to the next
// is as short as the sigmas allow, at the cost of an add:
//   e' = ((d + h + WK) + Ch(e, f, g)) + Sigma1(e),
//   a' = ((e' + ((b & c) - d)) + (a & (b ^ c))) + Sigma0(a),
// T1 being e' - d and Maj's two terms disjoint; x holds b ^ c and y b & c,
// made the round before. Taking T1 from e' saves an add, and the path it
// lengthens has time to spare, so the rounds run faster on long and short
// inputs alike.
struct ShortChains {
    static QAV_INLINE void start(Working& w, const Word* H)
    {
        for (int i = 0; i < 8; ++i)
            w.v[i] = H[i];
        w.x = w.v[1] ^ w.v[2];
        w.y = w.v[1] & w.v[2];
    }

    template <int T>
    static QAV_INLINE void round(Working& w, Word wk)
    {
        constexpr int a = (8 - T % 8) % 8, b = (a + 1) % 8, d = (a + 3) % 8, e = (a + 4) % 8,
                      f = (a + 5) % 8, g = (a + 6) % 8, h = (a + 7) % 8;
        Word (&v)[8] = w.v;
        Word hk = v[h] + wk;
        hold(hk);
        Word dhk = v[d] + hk;
        hold(dhk);
        Word ch = (v[e] & v[f]) + (~v[e] & v[g]);
        hold(ch);
        Word s1 = rotr(v[e], SIGMA1_R0) ^ rotr(v[e], SIGMA1_R1) ^ rotr(v[e], SIGMA1_R2);
        hold(s1);
        Word yd = w.y - v[d];
        hold(yd);
        Word sum = dhk + ch;
        hold(sum);
        v[d] = sum + s1;
        Word p = v[d] + yd;
        hold(p);
        p += v[a] & w.x;
        hold(p);
        const Word ab = v[a] ^ v[b], a_and_b = v[a] & v[b];
        v[h] = p + (rotr(v[a], SIGMA0_R0) ^ rotr(v[a], SIGMA0_R1) ^ rotr(v[a], SIGMA0_R2));
        w.x = ab;
        w.y = a_and_b;
    }

    static QAV_INLINE void end(Working& w, Word* H)
    {
        for (int i = 0; i < 8; ++i)
            H[i] += w.v[i];
    }
};

// Rounds T... of one block, W + K of round T at WK[4 (T / 2) + T % 2].
template <class Round, int... T>
QAV_INLINE void rounds(Working& w, const Word* WK, std::integer_sequence<int, T...>)
{
    (Round::template round<T>(w, WK[4 * (T / 2) + T % 2]), ...);
}

// Group J of X (words 2J and 2J + 1 of each lane) becomes the group 8 on:
// W(t) = s1(W(t-2)) + W(t-7) + s0(W(t-15)) + W(t-16), two words at once,
// as W(t+1) takes W(t-1), not W(t). Every operation stays within its
// 128-bit lane.
template <class Schedule, int J>
QAV_INLINE void next_group(__m256i (&X)[8])
{
    const __m256i w15 = _mm256_alignr_epi8(X[(J + 1) % 8], X[J], 8);
    const __m256i w7 = _mm256_alignr_epi8(X[(J + 5) % 8], X[(J + 4) % 8], 8);
    const __m256i w2 = X[(J + 7) % 8];
    // s0 first: with the sigmas as arguments of one call GCC made s1
    // first, and the AVX2 variant ran slower so.
    const __m256i s0 = Schedule::sigma0(w15);
    const __m256i s1 = Schedule::sigma1(w2);
    X[J] = _mm256_add_epi64(_mm256_add_epi64(X[J], s0), _mm256_add_epi64(w7, s1));
}

// W + K of a group, both lanes, to WK[0..3]; K holds the group's two.
QAV_INLINE void store_wk(Word* WK, const Word* K, __m256i x)
{
    _mm256_store_si256(reinterpret_cast<__m256i*>(WK),
                       _mm256_add_epi64(x, _mm256_broadcastsi128_si256(
                                               _mm_load_si128(reinterpret_cast<const __m128i*>(K)))));
}

// Two rounds of the first block, then the group 8 groups on; WK and K
// point at this turn's groups.
template <class Schedule, int J>
QAV_INLINE void step(Working& w, Word* WK, const Word* K, __m256i (&X)[8])
{
    rounds<typename Schedule::Round>(w, WK, std::integer_sequence<int, 2 * J, 2 * J + 1>{});
    next_group<Schedule, J>(X);
    store_wk(WK + 4 * (8 + J), K + 2 * (8 + J), X[J]);
}

template <class Schedule, int... J>
QAV_INLINE void steps(Working& w, Word* WK, const Word* K, __m256i (&X)[8], std::integer_sequence<int, J...>)
{
    (step<Schedule, J>(w, WK, K, X), ...);
}

// Two blocks at a time, as OpenSSL's AVX2 code does: the schedule of both,
// one per 128-bit lane, is made during the first block's rounds, and the
// second block's rounds read what it left. The loops roll: 160 rounds
// written out measured slower, likely as they overflow the CPU's
// decoded-instruction cache.
template <class Schedule>
QAV_INLINE void sha512_compress(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    using Round = typename Schedule::Round;
    // Big-endian 64-bit words from the block's bytes.
    const __m256i BE_SHUFFLE = _mm256_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7,
                                               8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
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
        Working w;
        Round::start(w, H);
        // Rounds 0 to 63 of the first block, 16 a turn, and groups 8 to 39.
        const Word* K = SHA512_K;
        Word* WK = WKS;
#pragma GCC unroll 1
        for (int t = 0; t < 4; ++t, K += 16, WK += 32)
            steps<Schedule>(w, WK, K, X, std::make_integer_sequence<int, 8>{});
        // Then the rest from the schedule alone: rounds 64 to 79 of the
        // first block and all of the second's, 8 a turn.
#pragma GCC unroll 1
        for (int t = 0; t < 2; ++t, WK += 16)
            rounds<Round>(w, WK, std::make_integer_sequence<int, 8>{});
        Round::end(w, H);
        if (two) {
            Round::start(w, H);
            WK = WKS + 2;
#pragma GCC unroll 1
            for (int t = 0; t < 10; ++t, WK += 16)
                rounds<Round>(w, WK, std::make_integer_sequence<int, 8>{});
            Round::end(w, H);
        }
    }
    for (int j = 0; j < 8; ++j)
        state[j] = H[j];
}

}  // namespace
}  // namespace qav::engine
