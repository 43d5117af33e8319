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

// Each 64-bit word rotated right by 8 bits: byte i from byte i + 1.
alignas(32) constexpr std::uint8_t ROTR8[32] = {1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8,
                                                1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8};

// FIPS 180-4, 4.1.3: sigma0 and sigma1 of SHA-512, of four words.
struct Avx2Schedule {
    // ShortChains is slower here: beside these longer sigmas GCC spills
    // more of the schedule's vectors.
    using Round = SumsInH;

    static QAV_INLINE __m256i sigma0(__m256i x)
    {
        const __m256i rotr8 = _mm256_load_si256(reinterpret_cast<const __m256i*>(ROTR8));
        return xor3(_mm256_xor_si256(srl<1>(x), sll<63>(x)), _mm256_shuffle_epi8(x, rotr8), srl<7>(x));
    }

    static QAV_INLINE __m256i sigma1(__m256i x)
    {
        return xor3(_mm256_xor_si256(srl<19>(x), sll<45>(x)), _mm256_xor_si256(srl<61>(x), sll<3>(x)), srl<6>(x));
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
