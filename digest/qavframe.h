// Merkle-Damgard framing, shared by every digest: the message, a 0x80
// byte, zeros up to the length field, then the message's bit count in the
// engine's byte order. MD4 (RFC 1320) and MD5 (RFC 1321) use 64-byte
// blocks and a little-endian 8-byte count, SHA-1 and SHA-256 (FIPS 180-4)
// a big-endian one, SHA-512 128-byte blocks and a 16-byte count. The sizes
// come from the engine, so one piece of code frames them all.
//
// Whole blocks go to the engine straight from the caller's bytes; only the
// final one or two blocks are assembled here with the pad and length bytes.
#pragma once

#include "engine/qavbytes.h"
#include "engine/qavengine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qav {

inline constexpr std::size_t MAX_BLOCK = 128;  // the largest block of any Merkle-Damgard engine here

inline constexpr std::uint8_t PADBYTES[MAX_BLOCK] = {0x80};

// The length field: the bit count of `bytes` message bytes, modulo 2^64
// or 2^128 as the field's size says, in the engine's byte order.
template <class E>
inline void LENBYTES(std::uint8_t* out, std::uint64_t bytes) noexcept
{
    static_assert(E::LENGTH == 8 || E::LENGTH == 16);
    const std::uint64_t lo = bytes << 3, hi = bytes >> 61;
    if constexpr (E::ORDER == engine::Order::little) {
        store_le64(out, lo);
        if constexpr (E::LENGTH == 16)
            store_le64(out + 8, hi);
    } else {
        if constexpr (E::LENGTH == 16)
            store_be64(out, hi), out += 8;
        store_be64(out, lo);
    }
}

// Pad bytes for a message of n bytes: 1 to BLOCK, so that n + PADLEN ends
// where the length field starts (a message already there gets a whole
// extra block of padding).
template <class E>
inline constexpr std::size_t PADLEN(std::size_t n) noexcept
{
    constexpr std::size_t PAD_TO = E::BLOCK - E::LENGTH;
    const std::size_t r = n % E::BLOCK;
    return r < PAD_TO ? PAD_TO - r : PAD_TO + E::BLOCK - r;
}

// Blocks in the framed message.
template <class E>
inline constexpr std::size_t NBLOCKS(std::size_t n) noexcept
{
    return n / E::BLOCK + (n % E::BLOCK < E::BLOCK - E::LENGTH ? 1 : 2);
}

// The last one or two blocks of a message of `total` bytes whose final
// `rest` bytes (fewer than a block) are at `tail`: those bytes, PADBYTES,
// zeros and the length field, in BLOCKBYTES (two blocks' room); returns how
// many blocks they make. Copies of fixed size, so no byte loop and no call:
// the message's bytes in pieces of 16, 8, 4, 2 and 1, the pad whole.
template <class E>
QAV_INLINE std::size_t pad_tail(const std::uint8_t* tail, std::size_t rest, std::uint64_t total,
                                std::uint8_t* BLOCKBYTES) noexcept
{
    static_assert(E::BLOCK <= MAX_BLOCK);
    constexpr std::size_t B = E::BLOCK;
    const std::size_t blocks = rest < B - E::LENGTH ? 1 : 2;
    if (blocks == 2)
        std::memset(BLOCKBYTES + B, 0, B);
    std::size_t i = 0;
    for (; i + 16 <= rest; i += 16)
        std::memcpy(BLOCKBYTES + i, tail + i, 16);
    for (std::size_t piece = 8; piece > 0; piece /= 2)
        if (rest & piece) {
            std::memcpy(BLOCKBYTES + i, tail + i, piece);
            i += piece;
        }
    std::memcpy(BLOCKBYTES + rest, PADBYTES, B);
    LENBYTES<E>(BLOCKBYTES + blocks * B - E::LENGTH, total);
    return blocks;
}

// The same, fed to compress(blocks, count).
template <class E, class Compress>
QAV_INLINE void finish(const std::uint8_t* tail, std::size_t rest, std::uint64_t total, Compress&& compress) noexcept
{
    alignas(16) std::uint8_t BLOCKBYTES[2 * E::BLOCK];
    compress(BLOCKBYTES, pad_tail<E>(tail, rest, total, BLOCKBYTES));
}

// Frames n bytes at msg and feeds every block to compress(blocks, count).
// The final blocks are assembled first: while the whole blocks run, their
// bytes reach the cache, so the engine's wide loads of them need not wait
// for the narrower stores that made them.
template <class E, class Compress>
QAV_INLINE void frame(const std::uint8_t* msg, std::size_t n, Compress&& compress) noexcept
{
    const std::size_t whole = n / E::BLOCK;
    alignas(16) std::uint8_t BLOCKBYTES[2 * E::BLOCK];
    const std::size_t last = pad_tail<E>(msg + whole * E::BLOCK, n % E::BLOCK, n, BLOCKBYTES);
    if (whole > 0)
        compress(msg, whole);
    compress(BLOCKBYTES, last);
}

}  // namespace qav
