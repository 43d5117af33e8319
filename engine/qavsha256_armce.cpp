// SHA-256 (FIPS 180-4) compression on the ARMv8 Cryptography Extensions.
//
// Each group of four rounds is one sha256h and one sha256h2 on the two
// halves of the state; the schedule runs alongside with sha256su0/su1.
#include "qavengine.h"
#include "qavsha2.h"

#if defined(QAV_ARM64)

#include <arm_neon.h>

namespace qav::engine::sha256 {

// Rounds 4g to 4g+3. M[g % 4] becomes W(4g..4g+3): loaded for the first
// four groups, then made from the four vectors before it.
#define QAV_SHA256_GROUP(g)                                                                     \
    do {                                                                                        \
        if ((g) >= 4)                                                                           \
            M[(g) & 3] = vsha256su1q_u32(vsha256su0q_u32(M[(g) & 3], M[((g) + 1) & 3]),        \
                                         M[((g) + 2) & 3], M[((g) + 3) & 3]);                  \
        const uint32x4_t WK = vaddq_u32(M[(g) & 3], vld1q_u32(SHA256_K + 4 * (g)));            \
        const uint32x4_t ABCD_IN = ABCD;                                                        \
        ABCD = vsha256hq_u32(ABCD, EFGH, WK);                                                   \
        EFGH = vsha256h2q_u32(EFGH, ABCD_IN, WK);                                               \
    } while (0)

__attribute__((target("+crypto"))) void compress_armce(std::uint32_t* state, const std::uint8_t* blocks,
                                                       std::size_t nblocks) noexcept
{
    uint32x4_t ABCD = vld1q_u32(state), EFGH = vld1q_u32(state + 4);
    for (; nblocks > 0; --nblocks, blocks += SHA256_BLOCK) {
        const uint32x4_t ABCD_SAVE = ABCD, EFGH_SAVE = EFGH;
        // Big-endian words from the block's bytes.
        uint32x4_t M[4];
        for (int i = 0; i < 4; ++i)
            M[i] = vreinterpretq_u32_u8(vrev32q_u8(vld1q_u8(blocks + 16 * i)));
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
        ABCD = vaddq_u32(ABCD, ABCD_SAVE);
        EFGH = vaddq_u32(EFGH, EFGH_SAVE);
    }
    vst1q_u32(state, ABCD);
    vst1q_u32(state + 4, EFGH);
}

#undef QAV_SHA256_GROUP

}  // namespace qav::engine::sha256


#endif  // the architecture
