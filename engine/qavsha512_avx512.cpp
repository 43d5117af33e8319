// SHA-512 (FIPS 180-4) compression with the message schedule on AVX-512VL's
// 64-bit rotations and three-way logic, in 256-bit vectors, and the rounds
// on BMI2's rorx (qavsha512_x86.h).
#include "qavengine.h"

#if defined(QAV_X86)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2,avx512f,avx512vl"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,avx512f,avx512vl")
#endif

#include "qavsha512_x86.h"

namespace qav::engine {
namespace {

// FIPS 180-4, 4.1.3: sigma0 and sigma1 of SHA-512, of four words, each
// two rotations, a shift and one three-way xor.
struct Avx512Schedule {
    using Round = ShortChains;

    static constexpr int XOR3 = 0x96;

    static QAV_INLINE __m256i sigma0(__m256i x)
    {
        return _mm256_ternarylogic_epi64(_mm256_ror_epi64(x, 1), _mm256_ror_epi64(x, 8), _mm256_srli_epi64(x, 7),
                                         XOR3);
    }

    static QAV_INLINE __m256i sigma1(__m256i x)
    {
        return _mm256_ternarylogic_epi64(_mm256_ror_epi64(x, 19), _mm256_ror_epi64(x, 61), _mm256_srli_epi64(x, 6),
                                         XOR3);
    }
};

}  // namespace

void sha512::compress_avx512(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    sha512_compress<Avx512Schedule>(state, blocks, nblocks);
}

}  // namespace qav::engine

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // the architecture
