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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qav {

inline constexpr std::size_t MAX_BLOCK = 128;  // the largest block of any Merkle-Damgard engine here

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

// One 16-byte piece of a final block, as two little-endian halves, stored
// at once. The engines load their blocks 16 bytes at a time (or in words
// within those 16): a load wider than the store that wrote its bytes must
// wait until that store reaches the cache, and for the next message's
// blocks that is after this message's rounds have all finished.
QAV_INLINE void store_piece(std::uint8_t* out, std::uint64_t lo, std::uint64_t hi) noexcept
{
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_set_epi64x(static_cast<long long>(hi),
                                                                      static_cast<long long>(lo)));
#else
    store_le64(out, lo);
    store_le64(out + 8, hi);
#endif
}

// The m bytes at p (fewer than 16) and the 0x80 after them, as the halves
// of a piece; read in loads that stay within the bytes.
QAV_INLINE void tail_piece(const std::uint8_t* p, std::size_t m, std::uint64_t& lo, std::uint64_t& hi) noexcept
{
    lo = m >= 8 ? load_le64(p) : m > 0 ? load_le_short(p, m) : 0;
    hi = m > 8 ? load_le_short(p + 8, m - 8) : 0;
    (m < 8 ? lo : hi) |= std::uint64_t{0x80} << (8 * (m % 8));
}

// The last one or two blocks of a message of `total` bytes whose final
// `rest` bytes (fewer than a block) are at `tail`: those bytes, the 0x80,
// zeros and the length field, written to out; returns how many blocks they
// make. Each 16 bytes is made in registers and stored once (store_piece).
template <class E>
QAV_INLINE std::size_t pad_tail(const std::uint8_t* tail, std::size_t rest, std::uint64_t total,
                                std::uint8_t* out) noexcept
{
    static_assert(E::BLOCK <= MAX_BLOCK && E::BLOCK % 16 == 0);
    constexpr std::size_t B = E::BLOCK;
    const std::size_t blocks = rest < B - E::LENGTH ? 1 : 2;
    const std::size_t last = blocks * B / 16 - 1, whole = rest / 16;
    // The tail's whole pieces. Counted by `whole`, GCC made the loop for
    // 128-byte blocks a rep movsq, which is slow to start, so those take a
    // loop of fixed length, which it unrolls; for 64-byte blocks the
    // counted loop is the faster.
    if constexpr (B > 64) {
        for (std::size_t j = 0; j < B / 16 - 1; ++j)
            if (j < whole)
                std::memcpy(out + 16 * j, tail + 16 * j, 16);
    } else {
        for (std::size_t j = 0; j < whole; ++j)
            std::memcpy(out + 16 * j, tail + 16 * j, 16);
    }
    std::uint64_t lo, hi;
    tail_piece(tail + 16 * whole, rest % 16, lo, hi);
    for (std::size_t j = whole; j < last; ++j) {
        store_piece(out + 16 * j, lo, hi);
        lo = hi = 0;
    }
    // The bit count, modulo 2^64 or 2^128 as the field's size says, in the
    // engine's byte order at the block's end.
    static_assert(E::LENGTH == 8 || E::LENGTH == 16);
    constexpr bool LITTLE = E::ORDER == engine::Order::little;
    const std::uint64_t bits = total << 3, high = total >> 61;
    if constexpr (E::LENGTH == 16) {
        lo = LITTLE ? bits : __builtin_bswap64(high);
        hi = LITTLE ? high : __builtin_bswap64(bits);
    } else {
        hi |= LITTLE ? bits : __builtin_bswap64(bits);
    }
    store_piece(out + 16 * last, lo, hi);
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
// The whole blocks go first, and the final ones are assembled after them:
// on a short string, work in front of the first round costs more than
// work after it.
template <class E, class Compress>
QAV_INLINE void frame(const std::uint8_t* msg, std::size_t n, Compress&& compress) noexcept
{
    const std::size_t whole = n / E::BLOCK;
    alignas(16) std::uint8_t BLOCKBYTES[2 * E::BLOCK];
    if (whole > 0)
        compress(msg, whole);
    const std::size_t last = pad_tail<E>(msg + whole * E::BLOCK, n % E::BLOCK, n, BLOCKBYTES);
    compress(BLOCKBYTES, last);
}

}  // namespace qav
