// What MD4 (RFC 1320) and MD5 (RFC 1321) share around their rounds: the
// initial state, 16 little-endian message words per block, the
// feed-forward, the little-endian framing and the 32-character text.
// MD4 and MD5 are kept for compatibility and integrity checks, not for
// security.
#pragma once

#include "qavbytes.h"
#include "qavframe.h"
#include "qavtext.h"

#include <cstddef>
#include <cstdint>

namespace qav {

// RFC 1320 and RFC 1321, 3.3: the initial state words A, B, C, D.
inline constexpr std::uint32_t MD_INIT[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

using MdRounds = void (*)(std::uint32_t& A, std::uint32_t& B, std::uint32_t& C, std::uint32_t& D,
                          const std::uint32_t (&X)[16]) noexcept;

// ROUNDS over each block, then the feed-forward. Inlined into its engine,
// so the state stays in registers from one block to the next.
template <MdRounds ROUNDS>
QAV_INLINE void MD_BLOCKS(std::uint32_t state[4], const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    std::uint32_t A = state[0], B = state[1], C = state[2], D = state[3];
    for (; nblocks > 0; --nblocks, blocks += BLOCK_SIZE) {
        std::uint32_t X[16];
        for (int k = 0; k < 16; ++k)
            X[k] = load_le32(blocks + 4 * k);
        const std::uint32_t AA = A, BB = B, CC = C, DD = D;
        ROUNDS(A, B, C, D, X);
        A += AA;
        B += BB;
        C += CC;
        D += DD;
    }
    state[0] = A;
    state[1] = B;
    state[2] = C;
    state[3] = D;
}

// The digest text of n bytes at p.
template <MdRounds ROUNDS>
QAV_INLINE void MD_DIGEST(const std::uint8_t* p, std::size_t n, char out[MDTEXT_LEN]) noexcept
{
    std::uint32_t state[4] = {MD_INIT[0], MD_INIT[1], MD_INIT[2], MD_INIT[3]};
    FRAME<LengthOrder::little>(p, n, [&](const std::uint8_t* b, std::size_t k) {
        MD_BLOCKS<ROUNDS>(state, b, k);
    });
    RENDER_MD(state, out);
}

}  // namespace qav
