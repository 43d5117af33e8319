// What MD4 (RFC 1320) and MD5 (RFC 1321) share around their rounds: the
// initial state, 16 little-endian message words per block, the
// feed-forward, the little-endian framing and the 32-character text.
// MD4 and MD5 are kept for compatibility and integrity checks, not for
// security.
#pragma once

#include "qavalgo.h"
#include "qavbytes.h"
#include "qavframe.h"
#include "qavtext.h"

#include <cstddef>
#include <cstdint>

namespace qav {

// RFC 1320 and RFC 1321, 3.1: messages are processed in 512-bit blocks.
inline constexpr std::size_t MD_BLOCK = 64;

// RFC 1320 and RFC 1321, 3.3: the initial state words A, B, C, D.
inline constexpr std::uint32_t MD_INIT[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

using MdRounds = void (*)(std::uint32_t& A, std::uint32_t& B, std::uint32_t& C, std::uint32_t& D,
                          const std::uint32_t (&X)[16]) noexcept;

// ROUNDS over each block, then the feed-forward. Inlined into its engine,
// so the state stays in registers from one block to the next.
template <MdRounds ROUNDS>
QAV_INLINE void MD_BLOCKS(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    std::uint32_t A = state[0], B = state[1], C = state[2], D = state[3];
    for (; nblocks > 0; --nblocks, blocks += MD_BLOCK) {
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

// The description both share; each engine adds its name and tag.
template <MdRounds ROUNDS>
struct MdAlgo : Shape<MD_BLOCK, 8, LengthOrder::little> {
    using Word = std::uint32_t;
    static constexpr std::size_t WORDS = 4;
    static constexpr const Word (&INIT)[WORDS] = MD_INIT;
    static constexpr std::size_t TEXT = MDTEXT_LEN;
    static QAV_INLINE void compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    {
        MD_BLOCKS<ROUNDS>(state, blocks, nblocks);
    }
    static void render(const Word* state, char* text) noexcept { RENDER_MD(state, text); }
};

}  // namespace qav
