// SHA-512 (FIPS 180-4) compression with the message schedule in AVX2
// vectors and the rounds on BMI2's rorx.
//
// Scalar, the schedule costs as many instructions as the rounds again, and
// the rounds are bound by how many the CPU can issue. So the schedule,
// with K added, is built in vectors for two blocks at once (two words of
// each per 128-bit lane), during the rounds of the two blocks before, and
// the rounds take W + K from memory.
#include "qavdigest.h"
#include "qavbytes.h"
#include "qavsha2.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace qav {
namespace {

using Word = std::uint64_t;

// FIPS 180-4, 4.1.3, each rotation on its own: with rorx they need no
// copies of x, and the three run side by side.
QAV_INLINE Word BIG_SIGMA0(Word x) { return rotr(x, 28) ^ rotr(x, 34) ^ rotr(x, 39); }
QAV_INLINE Word BIG_SIGMA1(Word x) { return rotr(x, 14) ^ rotr(x, 18) ^ rotr(x, 41); }

// Round T of the block in lane L, with W(t) + K(t) from the schedule, in
// the renaming and the Ch and Maj of SHA2_ROUND (qavsha2.h).
template <int T, int L>
QAV_INLINE void ROUND(Word (&v)[8], Word& bc, const Word* WK)
{
    constexpr int a = (8 - T % 8) % 8, b = (a + 1) % 8, d = (a + 3) % 8, e = (a + 4) % 8,
                  f = (a + 5) % 8, g = (a + 6) % 8, h = (a + 7) % 8;
    const Word T1 = v[h] + WK[4 * (T / 2) + 2 * L + T % 2] + BIG_SIGMA1(v[e]) + (v[g] ^ (v[e] & (v[f] ^ v[g])));
    v[d] += T1;
    const Word ab = v[a] ^ v[b];
    v[h] = T1 + BIG_SIGMA0(v[a]) + (v[b] ^ (ab & bc));
    bc = ab;
}

// The four rounds that go with one group of the schedule.
template <int T, int L>
QAV_INLINE void ROUNDS4(Word (&v)[8], Word& bc, const Word* WK)
{
    ROUND<T, L>(v, bc, WK);
    ROUND<T + 1, L>(v, bc, WK);
    ROUND<T + 2, L>(v, bc, WK);
    ROUND<T + 3, L>(v, bc, WK);
}

template <int L, int... T>
QAV_INLINE void ROUNDS(Word (&v)[8], Word& bc, const Word* WK, std::integer_sequence<int, T...>)
{
    (ROUND<T, L>(v, bc, WK), ...);
}

QAV_INLINE void BLOCK_START(Word (&v)[8], Word& bc, const Word* H)
{
    for (int i = 0; i < 8; ++i)
        v[i] = H[i];
    bc = v[1] ^ v[2];
}

QAV_INLINE void BLOCK_END(const Word (&v)[8], Word* H)
{
    for (int i = 0; i < 8; ++i)
        H[i] += v[i];
}

}  // namespace

namespace sha512 {

// Words 2g and 2g+1 of the schedules of the blocks at P0 (low lane) and P1
// (high lane), plus K, into OUT. Two words per lane, so neither needs the
// other: W(t+1) takes W(t-1), not W(t). No AVX2 rotation, so each is two
// shifts, but a rotation by 8 is a byte shuffle. Every operation stays
// within its 128-bit lane.
#define QAV_SRL(x, n) _mm256_srli_epi64((x), (n))
#define QAV_SLL(x, n) _mm256_slli_epi64((x), (n))
#define QAV_XOR3(x, y, z) _mm256_xor_si256(_mm256_xor_si256((x), (y)), (z))
#define QAV_SCHEDULE(g, P0, P1, OUT)                                                                   \
    do {                                                                                               \
        if ((g) < 8) {                                                                                 \
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>((P0) + 16 * ((g) & 7))); \
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>((P1) + 16 * ((g) & 7))); \
            X[(g)] = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1),   \
                                         BE_SHUFFLE);                                                  \
        } else {                                                                                       \
            const __m256i w15 = _mm256_alignr_epi8(X[((g) - 7) & 15], X[((g) - 8) & 15], 8);           \
            const __m256i w7 = _mm256_alignr_epi8(X[((g) - 3) & 15], X[((g) - 4) & 15], 8);            \
            const __m256i w2 = X[((g) - 1) & 15];                                                      \
            const __m256i s0 = QAV_XOR3(_mm256_xor_si256(QAV_SRL(w15, 1), QAV_SLL(w15, 63)),          \
                                        _mm256_shuffle_epi8(w15, ROTR8), QAV_SRL(w15, 7));             \
            const __m256i s1 = QAV_XOR3(_mm256_xor_si256(QAV_SRL(w2, 19), QAV_SLL(w2, 45)),           \
                                        _mm256_xor_si256(QAV_SRL(w2, 61), QAV_SLL(w2, 3)),             \
                                        QAV_SRL(w2, 6));                                               \
            X[(g) & 15] = _mm256_add_epi64(_mm256_add_epi64(X[((g) - 8) & 15], s0),                    \
                                           _mm256_add_epi64(w7, s1));                                  \
        }                                                                                              \
        const __m256i k = _mm256_broadcastsi128_si256(                                                 \
            _mm_load_si128(reinterpret_cast<const __m128i*>(SHA512_K + 2 * (g))));                      \
        _mm256_store_si256(reinterpret_cast<__m256i*>((OUT) + 4 * (g)), _mm256_add_epi64(X[(g) & 15], k)); \
    } while (0)

// Four rounds of this pair (the first block's for g < 20, then the
// second's), then group g of the next pair's schedule: the next pair's 40
// groups are made during this pair's 160 rounds.
#define QAV_STEP(g)                                                   \
    do {                                                              \
        ROUNDS4<4 * ((g) % 20), (g) / 20>(v, bc, WK);                 \
        QAV_SCHEDULE((g), NEXT0, NEXT1, NEXTWK);                      \
        if ((g) == 19) {                                              \
            BLOCK_END(v, H);                                          \
            BLOCK_START(v, bc, H);                                    \
        }                                                             \
    } while (0)

__attribute__((target("avx2,bmi,bmi2"))) void compress_avx2(std::uint64_t state[8],
                                                            const std::uint8_t* blocks,
                                                            std::size_t nblocks) noexcept
{
    if (nblocks == 0)
        return;
    // Big-endian 64-bit words from the block's bytes.
    const __m256i BE_SHUFFLE = _mm256_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7,
                                               8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
    // Each 64-bit word rotated right by 8 bits: byte i from byte i + 1.
    const __m256i ROTR8 = _mm256_set_epi8(8, 15, 14, 13, 12, 11, 10, 9, 0, 7, 6, 5, 4, 3, 2, 1,
                                          8, 15, 14, 13, 12, 11, 10, 9, 0, 7, 6, 5, 4, 3, 2, 1);
    // W + K of two blocks: group g of lane L at words 4g + 2L and 4g + 2L + 1.
    alignas(32) Word WKS[2][4 * 40];
    // The last 16 groups of the schedule being made.
    __m256i X[16];

    // A block past the end is never read: an odd last block is scheduled
    // in both lanes, and the pair after the last is the last again.
    auto at = [&](std::size_t i) { return blocks + (i < nblocks ? i : nblocks - 1) * SHA512_BLOCK; };

    {
        const std::uint8_t* const NEXT0 = at(0);
        const std::uint8_t* const NEXT1 = at(1);
        Word* const NEXTWK = WKS[0];
        QAV_SCHEDULE(0, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(1, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(2, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(3, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(4, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(5, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(6, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(7, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(8, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(9, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(10, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(11, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(12, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(13, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(14, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(15, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(16, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(17, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(18, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(19, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(20, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(21, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(22, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(23, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(24, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(25, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(26, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(27, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(28, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(29, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(30, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(31, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(32, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(33, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(34, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(35, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(36, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(37, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(38, NEXT0, NEXT1, NEXTWK);
        QAV_SCHEDULE(39, NEXT0, NEXT1, NEXTWK);
    }

    Word H[8];
    for (int i = 0; i < 8; ++i)
        H[i] = state[i];
    Word v[8], bc;
    std::size_t i = 0, pair = 0;
    for (; i + 2 <= nblocks; i += 2, ++pair) {
        const Word* const WK = WKS[pair & 1];
        Word* const NEXTWK = WKS[(pair + 1) & 1];
        const std::uint8_t* const NEXT0 = at(i + 2);
        const std::uint8_t* const NEXT1 = at(i + 3);
        BLOCK_START(v, bc, H);
        QAV_STEP(0); QAV_STEP(1); QAV_STEP(2); QAV_STEP(3); QAV_STEP(4);
        QAV_STEP(5); QAV_STEP(6); QAV_STEP(7); QAV_STEP(8); QAV_STEP(9);
        QAV_STEP(10); QAV_STEP(11); QAV_STEP(12); QAV_STEP(13); QAV_STEP(14);
        QAV_STEP(15); QAV_STEP(16); QAV_STEP(17); QAV_STEP(18); QAV_STEP(19);
        QAV_STEP(20); QAV_STEP(21); QAV_STEP(22); QAV_STEP(23); QAV_STEP(24);
        QAV_STEP(25); QAV_STEP(26); QAV_STEP(27); QAV_STEP(28); QAV_STEP(29);
        QAV_STEP(30); QAV_STEP(31); QAV_STEP(32); QAV_STEP(33); QAV_STEP(34);
        QAV_STEP(35); QAV_STEP(36); QAV_STEP(37); QAV_STEP(38); QAV_STEP(39);
        BLOCK_END(v, H);
    }
    if (i < nblocks) {
        // An odd last block: lane 0 of the schedule made for it.
        const Word* const WK = WKS[pair & 1];
        BLOCK_START(v, bc, H);
        ROUNDS<0>(v, bc, WK, std::make_integer_sequence<int, Sha512Fns::ROUNDS>{});
        BLOCK_END(v, H);
    }
    for (int j = 0; j < 8; ++j)
        state[j] = H[j];
}

#undef QAV_STEP
#undef QAV_SCHEDULE
#undef QAV_XOR3
#undef QAV_SLL
#undef QAV_SRL

}  // namespace sha512
}  // namespace qav

#else

namespace qav::sha512 {

void compress_avx2(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    compress_portable(state, blocks, nblocks);
}

}  // namespace qav::sha512

#endif
