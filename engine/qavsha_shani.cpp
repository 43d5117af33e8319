// SHA-1 (FIPS 180-1) compression on the x86 SHA extensions. SHA-1 is kept
// for compatibility and integrity checks, not for security.
//
// All blocks of a call run here, so the state is shuffled into the
// instructions' order only on entry and exit. Each group of four rounds is
// one sha1rnds4; the schedule runs alongside with sha1msg1/sha1msg2.
#include "qavengine.h"

#if defined(QAV_X86)

#include <immintrin.h>

namespace qav::engine::sha1 {

// Keeps the compiler's scheduler from hoisting the next group's sha1nexte
// above this sha1rnds4: both read the same ABCD, and issued first the
// sha1nexte costs the sha1rnds4 chain a cycle. It emits nothing.
#define QAV_SCHEDULE_FENCE() __asm__ volatile("")

// Rounds 4g to 4g+3. E[g % 2] takes W + E for this group; M[g % 4] holds
// W(4g..4g+3), already final. The schedule for later groups is advanced
// as far as it has inputs: msg1 (groups 1-16), xor (2-17), msg2 (3-18).
// The constant of sha1rnds4 selects f and K for rounds 20*(g/5) onwards.
#define QAV_SHA1_GROUP(g)                                                         \
    do {                                                                          \
        if ((g) < 4)                                                              \
            M[(g) & 3] = _mm_shuffle_epi8(                                        \
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * ((g) & 3))), \
                BE_SHUFFLE);                                                      \
        if ((g) == 0)                                                             \
            E[0] = _mm_add_epi32(E[0], M[0]);                                     \
        else                                                                      \
            E[(g) & 1] = _mm_sha1nexte_epu32(E[(g) & 1], M[(g) & 3]);             \
        E[((g) + 1) & 1] = ABCD;                                                  \
        ABCD = _mm_sha1rnds4_epu32(ABCD, E[(g) & 1], (g) / 5);                    \
        QAV_SCHEDULE_FENCE();                                                     \
        if ((g) >= 3 && (g) <= 18)                                                \
            M[((g) + 1) & 3] = _mm_sha1msg2_epu32(M[((g) + 1) & 3], M[(g) & 3]);  \
        if ((g) >= 1 && (g) <= 16)                                                \
            M[((g) + 3) & 3] = _mm_sha1msg1_epu32(M[((g) + 3) & 3], M[(g) & 3]);  \
        if ((g) >= 2 && (g) <= 17)                                                \
            M[((g) + 2) & 3] = _mm_xor_si128(M[((g) + 2) & 3], M[(g) & 3]);       \
    } while (0)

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

        QAV_SHA1_GROUP(0);
        QAV_SHA1_GROUP(1);
        QAV_SHA1_GROUP(2);
        QAV_SHA1_GROUP(3);
        QAV_SHA1_GROUP(4);
        QAV_SHA1_GROUP(5);
        QAV_SHA1_GROUP(6);
        QAV_SHA1_GROUP(7);
        QAV_SHA1_GROUP(8);
        QAV_SHA1_GROUP(9);
        QAV_SHA1_GROUP(10);
        QAV_SHA1_GROUP(11);
        QAV_SHA1_GROUP(12);
        QAV_SHA1_GROUP(13);
        QAV_SHA1_GROUP(14);
        QAV_SHA1_GROUP(15);
        QAV_SHA1_GROUP(16);
        QAV_SHA1_GROUP(17);
        QAV_SHA1_GROUP(18);
        QAV_SHA1_GROUP(19);

        // E of the next block: ROTL30 of this block's A (sha1nexte) plus the saved E.
        E0 = _mm_sha1nexte_epu32(E[0], E0);
        ABCD = _mm_add_epi32(ABCD, ABCD_SAVE);
    }

    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(ABCD, 0x1B));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(E0, 3));
}

#undef QAV_SHA1_GROUP
#undef QAV_SCHEDULE_FENCE

}  // namespace qav::engine::sha1


#endif  // the architecture
