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

struct Avx512Schedule {
    using Round = ShortChains;

    // As Avx2Schedule's: each of s0 and s1 is two rotations, a shift and
    // one three-way xor.
    template <int J>
    static QAV_INLINE void next_group(__m256i (&X)[8])
    {
        constexpr int XOR3 = 0x96;
        const __m256i w15 = _mm256_alignr_epi8(X[(J + 1) % 8], X[J], 8);
        const __m256i w7 = _mm256_alignr_epi8(X[(J + 5) % 8], X[(J + 4) % 8], 8);
        const __m256i w2 = X[(J + 7) % 8];
        const __m256i s0 = _mm256_ternarylogic_epi64(_mm256_ror_epi64(w15, 1), _mm256_ror_epi64(w15, 8),
                                                     _mm256_srli_epi64(w15, 7), XOR3);
        const __m256i s1 = _mm256_ternarylogic_epi64(_mm256_ror_epi64(w2, 19), _mm256_ror_epi64(w2, 61),
                                                     _mm256_srli_epi64(w2, 6), XOR3);
        X[J] = _mm256_add_epi64(_mm256_add_epi64(X[J], s0), _mm256_add_epi64(w7, s1));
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
