// SHA-512 (FIPS 180-4) compression with the message schedule in AVX2
// vectors and the rounds on BMI2's rorx (qavsha512_x86.h).
#include "qavengine.h"

#if defined(QAV_X86)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2")
#endif

#include "qavsha512_x86.h"

namespace qav::engine {
namespace {

// No AVX2 rotation of 64-bit words, so each is two shifts, but a rotation
// by 8 is a byte shuffle.
template <int N>
QAV_INLINE __m256i srl(__m256i x)
{
    return _mm256_srli_epi64(x, N);
}

template <int N>
QAV_INLINE __m256i sll(__m256i x)
{
    return _mm256_slli_epi64(x, N);
}

QAV_INLINE __m256i xor3(__m256i x, __m256i y, __m256i z)
{
    return _mm256_xor_si256(_mm256_xor_si256(x, y), z);
}

struct Avx2Schedule {
    // ShortChains measured 1.3 times slower here: beside this schedule's
    // longer work GCC keeps fewer of its vectors in registers.
    using Round = SumsInH;

    // Group J of X (words 2J and 2J + 1 of each lane) becomes the group 8
    // on: W(t) = s1(W(t-2)) + W(t-7) + s0(W(t-15)) + W(t-16), two words at
    // once, as W(t+1) takes W(t-1), not W(t). Every operation stays within
    // its 128-bit lane.
    template <int J>
    static QAV_INLINE void next_group(__m256i (&X)[8])
    {
        // Each 64-bit word rotated right by 8 bits: byte i from byte i + 1.
        const __m256i ROTR8 = _mm256_set_epi8(8, 15, 14, 13, 12, 11, 10, 9, 0, 7, 6, 5, 4, 3, 2, 1,
                                              8, 15, 14, 13, 12, 11, 10, 9, 0, 7, 6, 5, 4, 3, 2, 1);
        const __m256i w15 = _mm256_alignr_epi8(X[(J + 1) % 8], X[J], 8);
        const __m256i w7 = _mm256_alignr_epi8(X[(J + 5) % 8], X[(J + 4) % 8], 8);
        const __m256i w2 = X[(J + 7) % 8];
        const __m256i s0 = xor3(_mm256_xor_si256(srl<1>(w15), sll<63>(w15)), _mm256_shuffle_epi8(w15, ROTR8),
                                srl<7>(w15));
        const __m256i s1 = xor3(_mm256_xor_si256(srl<19>(w2), sll<45>(w2)),
                                _mm256_xor_si256(srl<61>(w2), sll<3>(w2)), srl<6>(w2));
        X[J] = _mm256_add_epi64(_mm256_add_epi64(X[J], s0), _mm256_add_epi64(w7, s1));
    }
};

}  // namespace

void sha512::compress_avx2(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    sha512_compress<Avx2Schedule>(state, blocks, nblocks);
}

}  // namespace qav::engine

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // the architecture
