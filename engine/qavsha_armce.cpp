// SHA-1 (FIPS 180-1) compression on the ARMv8 Cryptography Extensions.
// SHA-1 is kept for compatibility and integrity checks, not for security.
//
// Each group of four rounds is one sha1c, sha1p or sha1m on ABCD, with E
// from sha1h of the group before; the schedule runs alongside with
// sha1su0/sha1su1, four words at a time.
#include "qavengine.h"
#include "qavbytes.h"
#include "qavsha.h"

#if defined(QAV_ARM64)

#include <arm_neon.h>

#include <utility>

namespace qav::engine::sha1 {
namespace {

// Rounds 4G to 4G+3. M[G % 4] becomes W(4G..4G+3): loaded for the first
// four groups, then W(t) from the four vectors before it. The round
// function and K change every five groups (FIPS 180-1, 5 and 6).
template <int G>
__attribute__((target("+crypto"))) QAV_INLINE void group(uint32x4_t& ABCD, std::uint32_t& E, uint32x4_t (&M)[4],
                                                         const uint32x4_t (&K)[4])
{
    if constexpr (G >= 4)
        M[G % 4] = vsha1su1q_u32(vsha1su0q_u32(M[G % 4], M[(G + 1) % 4], M[(G + 2) % 4]), M[(G + 3) % 4]);
    const uint32x4_t WK = vaddq_u32(M[G % 4], K[G / 5]);
    const std::uint32_t E_NEXT = vsha1h_u32(vgetq_lane_u32(ABCD, 0));
    if constexpr (G < 5)
        ABCD = vsha1cq_u32(ABCD, E, WK);
    else if constexpr (G < 10 || G >= 15)
        ABCD = vsha1pq_u32(ABCD, E, WK);
    else
        ABCD = vsha1mq_u32(ABCD, E, WK);
    E = E_NEXT;
}

template <int... G>
__attribute__((target("+crypto"))) QAV_INLINE void groups(uint32x4_t& ABCD, std::uint32_t& E, uint32x4_t (&M)[4],
                                                          const uint32x4_t (&K)[4], std::integer_sequence<int, G...>)
{
    (group<G>(ABCD, E, M, K), ...);
}

}  // namespace

__attribute__((target("+crypto"))) void compress_armce(std::uint32_t* state, const std::uint8_t* blocks,
                                                       std::size_t nblocks) noexcept
{
    const uint32x4_t K[4] = {vdupq_n_u32(K_00_19), vdupq_n_u32(K_20_39), vdupq_n_u32(K_40_59),
                             vdupq_n_u32(K_60_79)};
    uint32x4_t ABCD = vld1q_u32(state);
    std::uint32_t E0 = state[4];

    for (; nblocks > 0; --nblocks, blocks += SHA1_BLOCK) {
        const uint32x4_t ABCD_SAVE = ABCD;
        std::uint32_t E = E0;
        // Big-endian words from the block's bytes.
        uint32x4_t M[4];
        for (int i = 0; i < 4; ++i)
            M[i] = vreinterpretq_u32_u8(vrev32q_u8(vld1q_u8(blocks + 16 * i)));
        groups(ABCD, E, M, K, std::make_integer_sequence<int, 20>{});

        ABCD = vaddq_u32(ABCD, ABCD_SAVE);
        E0 += E;
    }
    vst1q_u32(state, ABCD);
    state[4] = E0;
}

}  // namespace qav::engine::sha1


#endif  // the architecture
