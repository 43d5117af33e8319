// SHA-256 (FIPS 180-4) compression on the x86 SHA extensions.
//
// The state is kept as ABEF and CDGH, the order sha256rnds2 takes, and
// shuffled into and out of it only on entry and exit. Each group of four
// rounds is two sha256rnds2; the schedule runs alongside with
// sha256msg1/sha256msg2.
#include "qavengine.h"
#include "qavbytes.h"
#include "qavsha2.h"

#if defined(QAV_X86)

#include <immintrin.h>

#include <utility>

namespace qav::engine::sha256 {
namespace {

// Keeps the compiler's scheduler from hoisting later work into the
// sha256rnds2 chain, where it would cost the chain a cycle. It emits
// nothing.
QAV_INLINE void schedule_fence() { __asm__ volatile(""); }

// Rounds 4G to 4G+3. M[G % 4] holds W(4G..4G+3): loaded for the first
// four groups, completed by sha256msg2 in the group before for the rest;
// sha256msg1 starts the words four groups ahead.
template <int G>
__attribute__((target("sha,sse4.1"))) QAV_INLINE void group(__m128i& ABEF, __m128i& CDGH, __m128i (&M)[4],
                                                            const std::uint8_t* block, __m128i BE_SHUFFLE)
{
    if constexpr (G < 4)
        M[G] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * G)), BE_SHUFFLE);
    __m128i WK = _mm_add_epi32(M[G % 4], _mm_load_si128(reinterpret_cast<const __m128i*>(SHA256_K + 4 * G)));
    CDGH = _mm_sha256rnds2_epu32(CDGH, ABEF, WK);
    schedule_fence();
    if constexpr (G >= 3 && G <= 14) {
        const __m128i T = _mm_alignr_epi8(M[G % 4], M[(G + 3) % 4], 4);
        M[(G + 1) % 4] = _mm_sha256msg2_epu32(_mm_add_epi32(M[(G + 1) % 4], T), M[G % 4]);
    }
    WK = _mm_shuffle_epi32(WK, 0x0E);
    ABEF = _mm_sha256rnds2_epu32(ABEF, CDGH, WK);
    schedule_fence();
    if constexpr (G >= 1 && G <= 12)
        M[(G + 3) % 4] = _mm_sha256msg1_epu32(M[(G + 3) % 4], M[G % 4]);
}

template <int... G>
__attribute__((target("sha,sse4.1"))) QAV_INLINE void groups(__m128i& ABEF, __m128i& CDGH, __m128i (&M)[4],
                                                             const std::uint8_t* block, __m128i BE_SHUFFLE,
                                                             std::integer_sequence<int, G...>)
{
    (group<G>(ABEF, CDGH, M, block, BE_SHUFFLE), ...);
}

}  // namespace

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
        groups(ABEF, CDGH, M, blocks, BE_SHUFFLE, std::make_integer_sequence<int, 16>{});
        ABEF = _mm_add_epi32(ABEF, ABEF_SAVE);
        CDGH = _mm_add_epi32(CDGH, CDGH_SAVE);
    }

    const __m128i FEBA = _mm_shuffle_epi32(ABEF, 0x1B);
    const __m128i DCHG = _mm_shuffle_epi32(CDGH, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(FEBA, DCHG, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(DCHG, FEBA, 8));
}

}  // namespace qav::engine::sha256


#endif  // the architecture
