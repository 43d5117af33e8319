// SHA-1 (FIPS 180-1) compression on the x86 SHA extensions. SHA-1 is kept
// for compatibility and integrity checks, not for security.
//
// All blocks of a call run here, so the state is shuffled into the
// instructions' order only on entry and exit. Each group of four rounds is
// one sha1rnds4; the schedule runs alongside with sha1msg1/sha1msg2.
#include "qavengine.h"
#include "qavbytes.h"

#if defined(QAV_X86)

#include <immintrin.h>

#include <utility>

namespace qav::engine::sha1 {
namespace {

// Keeps the compiler's scheduler from hoisting the next group's sha1nexte
// above this sha1rnds4: both read the same ABCD, and issued first the
// sha1nexte costs the sha1rnds4 chain a cycle. It emits nothing.
QAV_INLINE void schedule_fence() { __asm__ volatile(""); }

// Rounds 4G to 4G+3. E[G % 2] takes W + E for this group; M[G % 4] holds
// W(4G..4G+3), already final. The schedule for later groups is advanced
// as far as it has inputs: msg1 (groups 1-16), xor (2-17), msg2 (3-18).
// The constant of sha1rnds4 selects f and K for rounds 20*(G/5) onwards.
template <int G>
__attribute__((target("sha,sse4.1"))) QAV_INLINE void group(__m128i& ABCD, __m128i (&E)[2], __m128i (&M)[4],
                                                            const std::uint8_t* block, __m128i BE_SHUFFLE)
{
    if constexpr (G < 4)
        M[G] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * G)), BE_SHUFFLE);
    if constexpr (G == 0)
        E[0] = _mm_add_epi32(E[0], M[0]);
    else
        E[G % 2] = _mm_sha1nexte_epu32(E[G % 2], M[G % 4]);
    E[(G + 1) % 2] = ABCD;
    ABCD = _mm_sha1rnds4_epu32(ABCD, E[G % 2], G / 5);
    schedule_fence();
    if constexpr (G >= 3 && G <= 18)
        M[(G + 1) % 4] = _mm_sha1msg2_epu32(M[(G + 1) % 4], M[G % 4]);
    if constexpr (G >= 1 && G <= 16)
        M[(G + 3) % 4] = _mm_sha1msg1_epu32(M[(G + 3) % 4], M[G % 4]);
    if constexpr (G >= 2 && G <= 17)
        M[(G + 2) % 4] = _mm_xor_si128(M[(G + 2) % 4], M[G % 4]);
}

template <int... G>
__attribute__((target("sha,sse4.1"))) QAV_INLINE void groups(__m128i& ABCD, __m128i (&E)[2], __m128i (&M)[4],
                                                             const std::uint8_t* block, __m128i BE_SHUFFLE,
                                                             std::integer_sequence<int, G...>)
{
    (group<G>(ABCD, E, M, block, BE_SHUFFLE), ...);
}

}  // namespace

__attribute__((target("sha,sse4.1"))) void compress_shani(std::uint32_t* state, const std::uint8_t* blocks,
                                                          std::size_t nblocks) noexcept
{
    // Big-endian words from the block's bytes.
    const __m128i BE_SHUFFLE = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);

    __m128i ABCD = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i E0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);

    for (; nblocks > 0; --nblocks, blocks += 64) {
        const __m128i ABCD_SAVE = ABCD;
        __m128i E[2] = {E0, E0};
        __m128i M[4];
        groups(ABCD, E, M, blocks, BE_SHUFFLE, std::make_integer_sequence<int, 20>{});

        // E of the next block: ROTL30 of this block's A (sha1nexte) plus the saved E.
        E0 = _mm_sha1nexte_epu32(E[0], E0);
        ABCD = _mm_add_epi32(ABCD, ABCD_SAVE);
    }

    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(ABCD, 0x1B));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(E0, 3));
}

}  // namespace qav::engine::sha1


#endif  // the architecture
