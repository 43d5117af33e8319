// SHA-1 (FIPS 180-1) compression on the ARMv8 Cryptography Extensions.
// SHA-1 is kept for compatibility and integrity checks, not for security.
//
// Each group of four rounds is one sha1c, sha1p or sha1m on ABCD, with E
// from sha1h of the group before; the schedule runs alongside with
// sha1su0/sha1su1, four words at a time.
#include "qavengine.h"
#include "qavsha.h"

#if defined(QAV_ARM64)

#include <arm_neon.h>

namespace qav::engine::sha1 {

// Rounds 4g to 4g+3. M[g % 4] becomes W(4g..4g+3): loaded for the first
// four groups, then W(t) from the four vectors before it. The round
// function and K change every five groups (FIPS 180-1, 5 and 6).
#define QAV_SHA1_GROUP(g, ROUNDS, K)                                                         \
    do {                                                                                     \
        if ((g) >= 4)                                                                        \
            M[(g) & 3] = vsha1su1q_u32(vsha1su0q_u32(M[(g) & 3], M[((g) + 1) & 3], M[((g) + 2) & 3]), \
                                       M[((g) + 3) & 3]);                                   \
        const uint32x4_t WK = vaddq_u32(M[(g) & 3], K);                                     \
        const std::uint32_t E_NEXT = vsha1h_u32(vgetq_lane_u32(ABCD, 0));                   \
        ABCD = ROUNDS(ABCD, E, WK);                                                          \
        E = E_NEXT;                                                                          \
    } while (0)

__attribute__((target("+crypto"))) void compress_armce(std::uint32_t* state, const std::uint8_t* blocks,
                                                       std::size_t nblocks) noexcept
{
    const uint32x4_t K0 = vdupq_n_u32(K_00_19), K1 = vdupq_n_u32(K_20_39), K2 = vdupq_n_u32(K_40_59),
                     K3 = vdupq_n_u32(K_60_79);
    uint32x4_t ABCD = vld1q_u32(state);
    std::uint32_t E0 = state[4];

    for (; nblocks > 0; --nblocks, blocks += SHA1_BLOCK) {
        const uint32x4_t ABCD_SAVE = ABCD;
        std::uint32_t E = E0;
        // Big-endian words from the block's bytes.
        uint32x4_t M[4];
        for (int i = 0; i < 4; ++i)
            M[i] = vreinterpretq_u32_u8(vrev32q_u8(vld1q_u8(blocks + 16 * i)));

        QAV_SHA1_GROUP(0, vsha1cq_u32, K0);
        QAV_SHA1_GROUP(1, vsha1cq_u32, K0);
        QAV_SHA1_GROUP(2, vsha1cq_u32, K0);
        QAV_SHA1_GROUP(3, vsha1cq_u32, K0);
        QAV_SHA1_GROUP(4, vsha1cq_u32, K0);
        QAV_SHA1_GROUP(5, vsha1pq_u32, K1);
        QAV_SHA1_GROUP(6, vsha1pq_u32, K1);
        QAV_SHA1_GROUP(7, vsha1pq_u32, K1);
        QAV_SHA1_GROUP(8, vsha1pq_u32, K1);
        QAV_SHA1_GROUP(9, vsha1pq_u32, K1);
        QAV_SHA1_GROUP(10, vsha1mq_u32, K2);
        QAV_SHA1_GROUP(11, vsha1mq_u32, K2);
        QAV_SHA1_GROUP(12, vsha1mq_u32, K2);
        QAV_SHA1_GROUP(13, vsha1mq_u32, K2);
        QAV_SHA1_GROUP(14, vsha1mq_u32, K2);
        QAV_SHA1_GROUP(15, vsha1pq_u32, K3);
        QAV_SHA1_GROUP(16, vsha1pq_u32, K3);
        QAV_SHA1_GROUP(17, vsha1pq_u32, K3);
        QAV_SHA1_GROUP(18, vsha1pq_u32, K3);
        QAV_SHA1_GROUP(19, vsha1pq_u32, K3);

        ABCD = vaddq_u32(ABCD, ABCD_SAVE);
        E0 += E;
    }
    vst1q_u32(state, ABCD);
    state[4] = E0;
}

#undef QAV_SHA1_GROUP

}  // namespace qav::engine::sha1


#endif  // the architecture
