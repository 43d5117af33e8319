// Merkle-Damgard framing shared by MD4 (RFC 1320), MD5 (RFC 1321) and
// SHA-1 (FIPS 180-1): the message, a 0x80 byte, zeros up to 56 modulo 64,
// then the 64-bit bit count, little-endian for MD4/MD5, big-endian for SHA-1.
//
// Whole blocks go to the engine straight from the caller's bytes; only the
// final one or two blocks are assembled here with the pad and length bytes.
#pragma once

#include "qavbytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qav {

inline constexpr std::size_t BLOCK_SIZE = 64;   // bytes per block, all three digests
inline constexpr std::size_t LENGTH_SIZE = 8;   // the bit count's field
inline constexpr std::size_t PAD_TO = BLOCK_SIZE - LENGTH_SIZE;  // 56

inline constexpr std::uint8_t PADBYTES[BLOCK_SIZE] = {0x80};

enum class LengthOrder { little, big };

// The length field: the message's bit count modulo 2^64, as the standards
// define it, in the engine's byte order.
template <LengthOrder ORDER>
inline void LENBYTES(std::uint8_t* out, std::uint64_t BITCOUNT) noexcept
{
    auto lo = static_cast<std::uint32_t>(BITCOUNT);
    auto hi = static_cast<std::uint32_t>(BITCOUNT >> 32);
    if constexpr (ORDER == LengthOrder::little) {
        store_le32(out, lo);
        store_le32(out + 4, hi);
    } else {
        store_be32(out, hi);
        store_be32(out + 4, lo);
    }
}

// Pad bytes for a message of n bytes: 1 to 64, so that n + PADLEN is 56
// modulo 64 (a message already at 56 gets a whole extra block of padding).
inline constexpr std::size_t PADLEN(std::size_t n) noexcept
{
    std::size_t r = n % BLOCK_SIZE;
    return r < PAD_TO ? PAD_TO - r : PAD_TO + BLOCK_SIZE - r;
}

// Blocks in the framed message.
inline constexpr std::size_t NBLOCKS(std::size_t n) noexcept
{
    return n / BLOCK_SIZE + (n % BLOCK_SIZE < PAD_TO ? 1 : 2);
}

// Frames n bytes at msg and feeds every block to compress(blocks, count).
template <LengthOrder ORDER, class Compress>
inline void FRAME(const std::uint8_t* msg, std::size_t n, Compress&& compress) noexcept
{
    const std::size_t whole = n / BLOCK_SIZE;
    if (whole > 0)
        compress(msg, whole);

    // The tail: the last partial block's bytes, then PADBYTES, then zeros
    // (copies of fixed size, so no byte loop and no call for the pad).
    const std::size_t rest = n % BLOCK_SIZE;
    const std::size_t tail = rest < PAD_TO ? 1 : 2;
    alignas(16) std::uint8_t BLOCKBYTES[2 * BLOCK_SIZE];
    std::memset(BLOCKBYTES + BLOCK_SIZE, 0, BLOCK_SIZE);
    if (rest > 0)
        std::memcpy(BLOCKBYTES, msg + whole * BLOCK_SIZE, rest);
    std::memcpy(BLOCKBYTES + rest, PADBYTES, BLOCK_SIZE);
    LENBYTES<ORDER>(BLOCKBYTES + tail * BLOCK_SIZE - LENGTH_SIZE, static_cast<std::uint64_t>(n) * 8);
    compress(BLOCKBYTES, tail);
}

}  // namespace qav
