// SHA-256 (FIPS 180-4) compression on the x86 SHA extensions.
//
// The state is kept as ABEF and CDGH, the order sha256rnds2 takes, and
// shuffled into and out of it only on entry and exit. Each group of four
// rounds is two sha256rnds2; the schedule runs alongside with
// sha256msg1/sha256msg2.
#include "qavengine.h"
#include "qavsha2.h"

#if defined(QAV_X86)

#include <immintrin.h>

namespace qav::engine::sha256 {

// Keeps the compiler's scheduler from hoisting later work into the
// sha256rnds2 chain, where it would cost the chain a cycle. It emits
// nothing.
#define QAV_SCHEDULE_FENCE() __asm__ volatile("")

// Rounds 4g to 4g+3. M[g % 4] holds W(4g..4g+3): loaded for the first
// four groups, completed by sha256msg2 in the group before for the rest;
// sha256msg1 starts the words four groups ahead.
#define QAV_SHA256_GROUP(g)                                                                  \
    do {                                                                                     \
        if ((g) < 4)                                                                         \
            M[(g) & 3] = _mm_shuffle_epi8(                                                   \
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * ((g) & 3))), \
                BE_SHUFFLE);                                                                 \
        __m128i WK = _mm_add_epi32(                                                          \
            M[(g) & 3], _mm_load_si128(reinterpret_cast<const __m128i*>(SHA256_K + 4 * (g)))); \
        CDGH = _mm_sha256rnds2_epu32(CDGH, ABEF, WK);                                        \
        QAV_SCHEDULE_FENCE();                                                                \
        if ((g) >= 3 && (g) <= 14) {                                                         \
            const __m128i T = _mm_alignr_epi8(M[(g) & 3], M[((g) + 3) & 3], 4);              \
            M[((g) + 1) & 3] = _mm_sha256msg2_epu32(_mm_add_epi32(M[((g) + 1) & 3], T), M[(g) & 3]); \
        }                                                                                    \
        WK = _mm_shuffle_epi32(WK, 0x0E);                                                    \
        ABEF = _mm_sha256rnds2_epu32(ABEF, CDGH, WK);                                        \
        QAV_SCHEDULE_FENCE();                                                                \
        if ((g) >= 1 && (g) <= 12)                                                           \
            M[((g) + 3) & 3] = _mm_sha256msg1_epu32(M[((g) + 3) & 3], M[(g) & 3]);           \
    } while (0)

__attribute__((target("sha,sse4.1"))) void compress_shani(std::uint32_t* state, const std::uint8_t* blocks,
                                                          std::size_t nblocks) noexcept
{
    // Big-endian words from the block's bytes.
    const __m128i BE_SHUFFLE = _mm_set_epi64x(0x0C0D0E0F08090A0BLL, 0x0405060700010203LL);

    const __m128i DCBA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    const __m128i HGFE = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    const __m128i CDAB = _mm_shuffle_epi32(DCBA, 0xB1);
    const __m128i EFGH = _mm_shuffle_epi32(HGFE, 0x1B);
    __m128i ABEF = _mm_alignr_epi8(CDAB, EFGH, 8);
    __m128i CDGH = _mm_blend_epi16(EFGH, CDAB, 0xF0);

    for (; nblocks > 0; --nblocks, blocks += SHA256_BLOCK) {
        const __m128i ABEF_SAVE = ABEF, CDGH_SAVE = CDGH;
        __m128i M[4];
        QAV_SHA256_GROUP(0);
        QAV_SHA256_GROUP(1);
        QAV_SHA256_GROUP(2);
        QAV_SHA256_GROUP(3);
        QAV_SHA256_GROUP(4);
        QAV_SHA256_GROUP(5);
        QAV_SHA256_GROUP(6);
        QAV_SHA256_GROUP(7);
        QAV_SHA256_GROUP(8);
        QAV_SHA256_GROUP(9);
        QAV_SHA256_GROUP(10);
        QAV_SHA256_GROUP(11);
        QAV_SHA256_GROUP(12);
        QAV_SHA256_GROUP(13);
        QAV_SHA256_GROUP(14);
        QAV_SHA256_GROUP(15);
        ABEF = _mm_add_epi32(ABEF, ABEF_SAVE);
        CDGH = _mm_add_epi32(CDGH, CDGH_SAVE);
    }

    const __m128i FEBA = _mm_shuffle_epi32(ABEF, 0x1B);
    const __m128i DCHG = _mm_shuffle_epi32(CDGH, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(FEBA, DCHG, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(DCHG, FEBA, 8));
}

#undef QAV_SHA256_GROUP
#undef QAV_SCHEDULE_FENCE

}  // namespace qav::engine::sha256


#endif  // the architecture
