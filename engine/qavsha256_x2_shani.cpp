// SHA-256 (FIPS 180-4) on the x86 SHA extensions, two messages
// interleaved. One message's sha256rnds2 chain leaves the unit idle between
// its rounds; the second message's rounds fill those gaps. The steps are
// qavsha256_shani.cpp's, each done for both messages in turn.
#include "qavlanes.h"
#include "qavsha2.h"

#if defined(QAV_X86)

#include "qavintrin.h"

#include <utility>

namespace qav::engine::sha256 {
namespace {

constexpr int X2 = 2;

// Rounds 4G to 4G+3 of both messages; M[m][G % 4] holds message m's W(4G..4G+3).
template <int G>
__attribute__((target("sha,sse4.1"))) QAV_INLINE void group2(__m128i (&ABEF)[X2], __m128i (&CDGH)[X2],
                                                             __m128i (&M)[X2][4], const std::uint8_t* const* blocks,
                                                             std::size_t offset, __m128i BE_SHUFFLE)
{
    const __m128i K = _mm_load_si128(reinterpret_cast<const __m128i*>(SHA256_K + 4 * G));
    __m128i WK[X2];
    for (int m = 0; m < X2; ++m) {
        if constexpr (G < 4)
            M[m][G] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks[m] + offset + 16 * G)),
                                       BE_SHUFFLE);
        WK[m] = _mm_add_epi32(M[m][G % 4], K);
        CDGH[m] = _mm_sha256rnds2_epu32(CDGH[m], ABEF[m], WK[m]);
    }
    for (int m = 0; m < X2; ++m) {
        if constexpr (G >= 3 && G <= 14) {
            const __m128i T = _mm_alignr_epi8(M[m][G % 4], M[m][(G + 3) % 4], 4);
            M[m][(G + 1) % 4] = _mm_sha256msg2_epu32(_mm_add_epi32(M[m][(G + 1) % 4], T), M[m][G % 4]);
        }
        WK[m] = _mm_shuffle_epi32(WK[m], 0x0E);
        ABEF[m] = _mm_sha256rnds2_epu32(ABEF[m], CDGH[m], WK[m]);
    }
    for (int m = 0; m < X2; ++m)
        if constexpr (G >= 1 && G <= 12)
            M[m][(G + 3) % 4] = _mm_sha256msg1_epu32(M[m][(G + 3) % 4], M[m][G % 4]);
}

template <int... G>
__attribute__((target("sha,sse4.1"))) QAV_INLINE void groups2(__m128i (&ABEF)[X2], __m128i (&CDGH)[X2],
                                                              __m128i (&M)[X2][4], const std::uint8_t* const* blocks,
                                                              std::size_t offset, __m128i BE_SHUFFLE,
                                                              std::integer_sequence<int, G...>)
{
    (group2<G>(ABEF, CDGH, M, blocks, offset, BE_SHUFFLE), ...);
}

}  // namespace

__attribute__((target("sha,sse4.1"))) void x2_shani(std::uint32_t* const* states, const std::uint8_t* const* blocks,
                                                    std::size_t nblocks) noexcept
{
    const __m128i BE_SHUFFLE = _mm_set_epi64x(0x0C0D0E0F08090A0BLL, 0x0405060700010203LL);
    __m128i ABEF[X2], CDGH[X2];
    for (int m = 0; m < X2; ++m) {
        const __m128i DCBA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(states[m]));
        const __m128i HGFE = _mm_loadu_si128(reinterpret_cast<const __m128i*>(states[m] + 4));
        const __m128i CDAB = _mm_shuffle_epi32(DCBA, 0xB1);
        const __m128i EFGH = _mm_shuffle_epi32(HGFE, 0x1B);
        ABEF[m] = _mm_alignr_epi8(CDAB, EFGH, 8);
        CDGH[m] = _mm_blend_epi16(EFGH, CDAB, 0xF0);
    }
    for (std::size_t n = 0; n < nblocks; ++n) {
        const __m128i ABEF_SAVE[X2] = {ABEF[0], ABEF[1]}, CDGH_SAVE[X2] = {CDGH[0], CDGH[1]};
        __m128i M[X2][4];
        groups2(ABEF, CDGH, M, blocks, SHA256_BLOCK * n, BE_SHUFFLE, std::make_integer_sequence<int, 16>{});
        for (int m = 0; m < X2; ++m) {
            ABEF[m] = _mm_add_epi32(ABEF[m], ABEF_SAVE[m]);
            CDGH[m] = _mm_add_epi32(CDGH[m], CDGH_SAVE[m]);
        }
    }
    for (int m = 0; m < X2; ++m) {
        const __m128i FEBA = _mm_shuffle_epi32(ABEF[m], 0x1B);
        const __m128i DCHG = _mm_shuffle_epi32(CDGH[m], 0xB1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(states[m]), _mm_blend_epi16(FEBA, DCHG, 0xF0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(states[m] + 4), _mm_alignr_epi8(DCHG, FEBA, 8));
    }
}

}  // namespace qav::engine::sha256

#endif  // the architecture
