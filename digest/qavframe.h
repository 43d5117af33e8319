// Merkle-Damgard framing, shared by every digest: the message, a 0x80
// byte, zeros up to the length field, then the message's bit count in the
// algorithm's byte order. MD4 (RFC 1320) and MD5 (RFC 1321) use 64-byte
// blocks and a little-endian 8-byte count; SHA-1 (FIPS 180-1) a
// big-endian one. The block and field sizes come from the algorithm, so
// one piece of code frames them all.
//
// Whole blocks go to the engine straight from the caller's bytes; only the
// final one or two blocks are assembled here with the pad and length bytes.
#pragma once

#include "qavbytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qav {

inline constexpr std::size_t MAX_BLOCK = 128;  // the largest block of any digest here

inline constexpr std::uint8_t PADBYTES[MAX_BLOCK] = {0x80};

enum class LengthOrder { little, big };

// How an algorithm frames a message: its block size, the size of its
// length field and that field's byte order.
template <std::size_t BLOCK, std::size_t LENGTH, LengthOrder ORDER>
struct Shape {
    static_assert(BLOCK <= MAX_BLOCK && (LENGTH == 8 || LENGTH == 16));
    static constexpr std::size_t BLOCK_SIZE = BLOCK;
    static constexpr std::size_t LENGTH_SIZE = LENGTH;
    static constexpr LengthOrder LENGTH_ORDER = ORDER;
    static constexpr std::size_t PAD_TO = BLOCK - LENGTH;
};

using Shape64 = Shape<64, 8, LengthOrder::little>;

// The length field: the bit count of `bytes` message bytes, modulo 2^64
// or 2^128 as the field's size says, in the algorithm's byte order.
template <class S>
inline void LENBYTES(std::uint8_t* out, std::uint64_t bytes) noexcept
{
    const std::uint64_t lo = bytes << 3, hi = bytes >> 61;
    if constexpr (S::LENGTH_ORDER == LengthOrder::little) {
        store_le64(out, lo);
        if constexpr (S::LENGTH_SIZE == 16)
            store_le64(out + 8, hi);
    } else {
        if constexpr (S::LENGTH_SIZE == 16)
            store_be64(out, hi), out += 8;
        store_be64(out, lo);
    }
}

// Pad bytes for a message of n bytes: 1 to BLOCK, so that n + PADLEN ends
// where the length field starts (a message already there gets a whole
// extra block of padding).
template <class S = Shape64>
inline constexpr std::size_t PADLEN(std::size_t n) noexcept
{
    std::size_t r = n % S::BLOCK_SIZE;
    return r < S::PAD_TO ? S::PAD_TO - r : S::PAD_TO + S::BLOCK_SIZE - r;
}

// Blocks in the framed message.
template <class S = Shape64>
inline constexpr std::size_t NBLOCKS(std::size_t n) noexcept
{
    return n / S::BLOCK_SIZE + (n % S::BLOCK_SIZE < S::PAD_TO ? 1 : 2);
}

// The last one or two blocks of a message of `total` bytes whose final
// `rest` bytes (fewer than a block) are at `tail`: those bytes, PADBYTES,
// zeros and the length field, fed to compress(blocks, count). Copies of
// fixed size, so no byte loop and no call for the pad.
template <class S, class Compress>
QAV_INLINE void FINISH(const std::uint8_t* tail, std::size_t rest, std::uint64_t total,
                       Compress&& compress) noexcept
{
    constexpr std::size_t B = S::BLOCK_SIZE;
    const std::size_t blocks = rest < S::PAD_TO ? 1 : 2;
    alignas(16) std::uint8_t BLOCKBYTES[2 * B];
    std::memset(BLOCKBYTES + B, 0, B);
    if (rest > 0)
        std::memcpy(BLOCKBYTES, tail, rest);
    std::memcpy(BLOCKBYTES + rest, PADBYTES, B);
    LENBYTES<S>(BLOCKBYTES + blocks * B - S::LENGTH_SIZE, total);
    compress(BLOCKBYTES, blocks);
}

// Frames n bytes at msg and feeds every block to compress(blocks, count).
template <class S, class Compress>
QAV_INLINE void FRAME(const std::uint8_t* msg, std::size_t n, Compress&& compress) noexcept
{
    const std::size_t whole = n / S::BLOCK_SIZE;
    if (whole > 0)
        compress(msg, whole);
    FINISH<S>(msg + whole * S::BLOCK_SIZE, n % S::BLOCK_SIZE, n, compress);
}

}  // namespace qav
