// What MD4 (RFC 1320) and MD5 (RFC 1321) share around their rounds: 16
// little-endian message words per block and the feed-forward. MD4 and MD5
// are kept for compatibility and integrity checks, not for security.
#pragma once

#include "qavbytes.h"

#include <cstddef>
#include <cstdint>

namespace qav {

// RFC 1320 and RFC 1321, 3.1: messages are processed in 512-bit blocks.
inline constexpr std::size_t MD_BLOCK = 64;

using MdRounds = void (*)(std::uint32_t& A, std::uint32_t& B, std::uint32_t& C, std::uint32_t& D,
                          const std::uint32_t (&X)[16]) noexcept;

// The rounds over each block, then the feed-forward. Inlined into its engine,
// so the state stays in registers from one block to the next.
template <MdRounds Rounds>
QAV_INLINE void md_blocks(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    std::uint32_t A = state[0], B = state[1], C = state[2], D = state[3];
    for (; nblocks > 0; --nblocks, blocks += MD_BLOCK) {
        std::uint32_t X[16];
        for (int k = 0; k < 16; ++k)
            X[k] = load_le32(blocks + 4 * k);
        const std::uint32_t AA = A, BB = B, CC = C, DD = D;
        Rounds(A, B, C, D, X);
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

}  // namespace qav
