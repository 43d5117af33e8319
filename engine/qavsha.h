// SHA-1 (FIPS 180-1) pieces shared by the unit's compression variants.
// SHA-1 is kept for compatibility and integrity checks, not for security.
#pragma once

#include "qavbytes.h"

#include <cstddef>
#include <cstdint>

namespace qav {
namespace {

// A word with its four bytes in reverse order. A block's little-endian
// word, reversed, is its big-endian word on any host.
QAV_INLINE std::uint32_t DECODE4(std::uint32_t x) { return __builtin_bswap32(x); }

// FIPS 180-1, 5: f(t; B, C, D) by step number. The choice (steps 0-19)
// and the majority (40-59) are sums of terms that never share a bit, so
// each term is added into the step's sum on its own.
template <int T>
QAV_INLINE std::uint32_t FSHA(std::uint32_t B, std::uint32_t C, std::uint32_t D)
{
    static_assert(T >= 0 && T < 80);
    if constexpr (T < 20)
        return (B & C) + (~B & D);
    else if constexpr (T < 40 || T >= 60)
        return B ^ C ^ D;
    else
        return (B & C) + (D & (B ^ C));
}

// FIPS 180-1, 6: the step constants K(t).
constexpr std::uint32_t K_00_19 = 0x5A827999;
constexpr std::uint32_t K_20_39 = 0x6ED9EBA1;
constexpr std::uint32_t K_40_59 = 0x8F1BBCDC;
constexpr std::uint32_t K_60_79 = 0xCA62C1D6;

// FIPS 180-1, 4: 512-bit blocks.
constexpr std::size_t SHA1_BLOCK = 64;


// The constant of step t.
template <int T>
constexpr std::uint32_t K_OF = T < 20 ? K_00_19 : T < 40 ? K_20_39 : T < 60 ? K_40_59 : K_60_79;

}  // namespace
}  // namespace qav
