// SHA-256 (FIPS 180-4) compression on the ARMv8 Cryptography Extensions.
//
// Each group of four rounds is one sha256h and one sha256h2 on the two
// halves of the state; the schedule runs alongside with sha256su0/su1.
#include "qavengine.h"
#include "qavbytes.h"
#include "qavsha2.h"

#if defined(QAV_ARM64)

#include <arm_neon.h>

#include <utility>

namespace qav::engine::sha256 {
namespace {

// Rounds 4G to 4G+3. M[G % 4] becomes W(4G..4G+3): loaded for the first
// four groups, then made from the four vectors before it.
template <int G>
__attribute__((target("+crypto"))) QAV_INLINE void group(uint32x4_t& ABCD, uint32x4_t& EFGH, uint32x4_t (&M)[4])
{
    if constexpr (G >= 4)
        M[G % 4] = vsha256su1q_u32(vsha256su0q_u32(M[G % 4], M[(G + 1) % 4]), M[(G + 2) % 4], M[(G + 3) % 4]);
    const uint32x4_t WK = vaddq_u32(M[G % 4], vld1q_u32(SHA256_K + 4 * G));
    const uint32x4_t ABCD_IN = ABCD;
    ABCD = vsha256hq_u32(ABCD, EFGH, WK);
    EFGH = vsha256h2q_u32(EFGH, ABCD_IN, WK);
}

template <int... G>
__attribute__((target("+crypto"))) QAV_INLINE void groups(uint32x4_t& ABCD, uint32x4_t& EFGH, uint32x4_t (&M)[4],
                                                          std::integer_sequence<int, G...>)
{
    (group<G>(ABCD, EFGH, M), ...);
}

}  // namespace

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
        groups(ABCD, EFGH, M, std::make_integer_sequence<int, 16>{});
        ABCD = vaddq_u32(ABCD, ABCD_SAVE);
        EFGH = vaddq_u32(EFGH, EFGH_SAVE);
    }
    vst1q_u32(state, ABCD);
    vst1q_u32(state + 4, EFGH);
}

}  // namespace qav::engine::sha256


#endif  // the architecture
