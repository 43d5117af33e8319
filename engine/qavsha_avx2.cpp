// SHA-1 (FIPS 180-1) compression with the message schedule in AVX2
// vectors, for CPUs without the SHA extensions. SHA-1 is kept for
// compatibility and integrity checks, not for security.
//
// The scalar steps are bound by how many instructions the CPU can issue,
// not by their dependency chain. So the schedule, with K added, is built
// in vectors for two blocks at once (one per 128-bit lane), during the
// steps of the two blocks before, and the steps take W + K from memory.
#include "qavengine.h"
#include "qavbytes.h"
#include "qavsha.h"

#if defined(QAV_X86)

#include <immintrin.h>

#include <utility>

namespace qav::engine {
namespace {

// Step T of the block in lane L, with W(t) + K(t) from the schedule. The
// five words rotate by renaming: in step T, a is v[-T mod 5], b the next
// and so on, so a step writes only b and e.
template <int T, int L>
QAV_INLINE void sha1_step(std::uint32_t (&v)[5], const std::uint32_t* WK)
{
    constexpr int a = (5 - T % 5) % 5, b = (a + 1) % 5, c = (a + 2) % 5, d = (a + 3) % 5, e = (a + 4) % 5;
    v[e] = v[e] + WK[8 * (T / 4) + 4 * L + T % 4] + FSHA<T>(v[b], v[c], v[d]) + rotl(v[a], 5);
    v[b] = rotl(v[b], 30);
}

template <int N>
__attribute__((target("avx2"))) QAV_INLINE __m256i rotl_epi32(__m256i x)
{
    return _mm256_or_si256(_mm256_slli_epi32(x, N), _mm256_srli_epi32(x, 32 - N));
}

// The schedule being made: W(t) of two blocks, one per 128-bit lane, four
// words a vector, from the blocks at p0 and p1; W + K goes to wk.
struct Schedule {
    const std::uint8_t* p0;
    const std::uint8_t* p1;
    std::uint32_t* wk;
};

// Words 4G to 4G+3 of both schedules, plus K, into s.wk. For t < 32 the
// fourth word needs the first (W(t+3) uses W(t)), so it is fixed up after;
// from t = 32 on, the equivalent recurrence
// W(t) = ROTL2(W(t-6) ^ W(t-16) ^ W(t-28) ^ W(t-32)) has no such link.
// Every operation stays within its 128-bit lane.
template <int G>
__attribute__((target("avx2"))) QAV_INLINE void schedule(__m256i (&W)[20], const Schedule& s, __m256i BE_SHUFFLE)
{
    if constexpr (G < 4) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.p0 + 16 * G));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.p1 + 16 * G));
        W[G] = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), BE_SHUFFLE);
    } else if constexpr (G < 8) {
        const __m256i x = _mm256_xor_si256(_mm256_xor_si256(W[G - 4], _mm256_alignr_epi8(W[G - 3], W[G - 4], 8)),
                                           _mm256_xor_si256(W[G - 2], _mm256_srli_si256(W[G - 1], 4)));
        W[G] = _mm256_xor_si256(rotl_epi32<1>(x), rotl_epi32<2>(_mm256_slli_si256(x, 12)));
    } else {
        const __m256i x = _mm256_xor_si256(_mm256_xor_si256(W[G - 8], W[G - 7]),
                                           _mm256_xor_si256(W[G - 4], _mm256_alignr_epi8(W[G - 1], W[G - 2], 8)));
        W[G] = rotl_epi32<2>(x);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(s.wk + 8 * G),
                       _mm256_add_epi32(W[G], _mm256_set1_epi32(static_cast<int>(K_OF<4 * G>))));
}

template <int... G>
__attribute__((target("avx2"))) QAV_INLINE void schedules(__m256i (&W)[20], const Schedule& s, __m256i BE_SHUFFLE,
                                                          std::integer_sequence<int, G...>)
{
    (schedule<G>(W, s, BE_SHUFFLE), ...);
}

// Step T of the block in lane L and, with NEXT, after every eighth step
// one group of the next pair's schedule: lane 0's steps make groups 0-9,
// lane 1's groups 10-19, spread so their work overlaps the steps' chain.
template <int L, bool NEXT, int T>
__attribute__((target("avx2,bmi,bmi2"))) QAV_INLINE void step_and_schedule(std::uint32_t (&v)[5],
                                                                           const std::uint32_t* WK,
                                                                           __m256i (&W)[20], const Schedule& next,
                                                                           __m256i BE_SHUFFLE)
{
    sha1_step<T, L>(v, WK);
    if constexpr (NEXT && T % 8 == 7)
        schedule<10 * L + T / 8>(W, next, BE_SHUFFLE);
}

// The block in lane L of the schedule at WK, into H.
template <int L, bool NEXT, int... T>
__attribute__((target("avx2,bmi,bmi2"))) QAV_INLINE void sha1_block(std::uint32_t (&H)[5], const std::uint32_t* WK,
                                                                    __m256i (&W)[20], const Schedule& next,
                                                                    __m256i BE_SHUFFLE,
                                                                    std::integer_sequence<int, T...>)
{
    std::uint32_t v[5] = {H[0], H[1], H[2], H[3], H[4]};
    (step_and_schedule<L, NEXT, T>(v, WK, W, next, BE_SHUFFLE), ...);
    for (int i = 0; i < 5; ++i)
        H[i] += v[i];
}

}  // namespace

namespace sha1 {

__attribute__((target("avx2,bmi,bmi2"))) void compress_avx2(std::uint32_t* state, const std::uint8_t* blocks,
                                                            std::size_t nblocks) noexcept
{
    if (nblocks == 0)
        return;
    // Big-endian words from the block's bytes.
    const __m256i BE_SHUFFLE = _mm256_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3,
                                               12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    constexpr auto STEPS = std::make_integer_sequence<int, 80>{};
    // W + K of two blocks: group g of lane L at words 8g + 4L to 8g + 4L + 3.
    alignas(32) std::uint32_t WKS[2][160];
    __m256i W[20];

    // A block past the end is never read: an odd last block is scheduled
    // in both lanes, and the pair after the last is the last again.
    auto at = [&](std::size_t i) { return blocks + (i < nblocks ? i : nblocks - 1) * SHA1_BLOCK; };

    schedules(W, Schedule{at(0), at(1), WKS[0]}, BE_SHUFFLE, std::make_integer_sequence<int, 20>{});

    std::uint32_t H[5] = {state[0], state[1], state[2], state[3], state[4]};
    std::size_t i = 0, pair = 0;
    for (; i + 2 <= nblocks; i += 2, ++pair) {
        const std::uint32_t* WK = WKS[pair & 1];
        const Schedule next{at(i + 2), at(i + 3), WKS[(pair + 1) & 1]};
        sha1_block<0, true>(H, WK, W, next, BE_SHUFFLE, STEPS);
        sha1_block<1, true>(H, WK, W, next, BE_SHUFFLE, STEPS);
    }
    // An odd last block: lane 0 of the schedule made for it.
    if (i < nblocks)
        sha1_block<0, false>(H, WKS[pair & 1], W, Schedule{}, BE_SHUFFLE, STEPS);
    for (int j = 0; j < 5; ++j)
        state[j] = H[j];
}

}  // namespace sha1
}  // namespace qav::engine


#endif  // the architecture
