// The arithmetic behind the CRC engines over P = x^32 + 0x04C11DB7, shared by
// the portable form and the carry-less multiply variants: the byte tables
// and the folding constants, all computed at compile time. The byte
// tables also take CRC-32C's polynomial.
//
// A polynomial is a word whose bit i is the coefficient of x^i. The
// reflected CRC (CRC32B) keeps its register and the message bit-reversed:
// a 64-bit operand of a reflected multiply is rev64(a), and a carry-less
// multiply of rev64(a) by rev64(b) gives rev128(a * b * x). The constants
// below absorb that extra x.
#pragma once

#include <array>
#include <cstdint>

namespace qav::engine::crcmath {

constexpr std::uint32_t POLY = 0x04C11DB7u;        // P without its x^32 term
constexpr std::uint64_t POLY33 = 0x104C11DB7ull;   // P
constexpr std::uint32_t POLY_REFLECTED = 0xEDB88320u;

// x^k mod P, or mod another polynomial of degree 32 given without its x^32.
constexpr std::uint32_t xpow(unsigned k, std::uint32_t poly = POLY) noexcept
{
    std::uint32_t r = 1;
    for (unsigned i = 0; i < k; ++i)
        r = (r & 0x80000000u) ? (r << 1) ^ poly : r << 1;
    return r;
}

// floor(x^64 / P), of degree 32: Barrett's multiplier.
constexpr std::uint64_t barrett_mu() noexcept
{
    // Long division; the remainder starts at x^64, whose first step takes
    // out P * x^32 and leaves 0x04C11DB7 * x^32.
    std::uint64_t q = 1ull << 32;
    std::uint64_t rem = static_cast<std::uint64_t>(POLY) << 32;
    for (int i = 31; i >= 0; --i)
        if (rem & (1ull << (32 + i))) {
            q |= 1ull << i;
            rem ^= POLY33 << i;
        }
    return q;
}

constexpr std::uint64_t rev64(std::uint64_t v) noexcept
{
    std::uint64_t r = 0;
    for (int i = 0; i < 64; ++i)
        r |= ((v >> i) & 1) << (63 - i);
    return r;
}

// The multipliers that carry a 128-bit lane d bits further along the
// message, one for each of its 64-bit halves as they sit in the register.
struct Fold {
    std::uint64_t lo, hi;
};

// Not reflected: the lane is c = hi * x^64 + lo, and c * x^d = hi * x^(d+64) + lo * x^d.
// Reflected: the register's low half holds rev64(hi), and each product
// gains an x.
template <bool Reflected>
constexpr Fold fold(unsigned d) noexcept
{
    if constexpr (Reflected)
        return {rev64(xpow(d + 63)), rev64(xpow(d - 1))};
    else
        return {xpow(d), xpow(d + 64)};
}

// From one 128-bit lane v to the CRC register v * x^32 mod P: the high half
// is folded onto the low (x^96), then the top 32 bits of what is left
// (x^64), and Barrett's reduction takes the 64 bits to 32.
struct Reduce {
    std::uint64_t k96, k64, mu, p;
};

template <bool Reflected>
constexpr Reduce reduce() noexcept
{
    if constexpr (Reflected)
        return {rev64(xpow(95)), rev64(xpow(63)), rev64(barrett_mu() << 31), rev64(POLY33 << 31)};
    else
        return {xpow(96), xpow(64), barrett_mu(), POLY33};
}

constexpr std::uint32_t rev32(std::uint32_t v) noexcept { return static_cast<std::uint32_t>(rev64(v) >> 32); }

// Slicing-by-16: table k maps a byte to the register change it makes with k
// zero bytes after it. The tables serve any polynomial of degree 32, CRC-32C's too.
using Tables = std::array<std::array<std::uint32_t, 256>, 16>;

template <bool Reflected, std::uint32_t Poly = POLY>
constexpr Tables tables() noexcept
{
    static_assert(Poly != POLY || rev32(POLY) == POLY_REFLECTED);
    Tables t{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t c = Reflected ? b : b << 24;
        for (int i = 0; i < 8; ++i) {
            if constexpr (Reflected)
                c = (c & 1) ? (c >> 1) ^ rev32(Poly) : c >> 1;
            else
                c = (c & 0x80000000u) ? (c << 1) ^ Poly : c << 1;
        }
        t[0][b] = c;
    }
    for (int k = 1; k < 16; ++k)
        for (std::uint32_t b = 0; b < 256; ++b) {
            const std::uint32_t c = t[k - 1][b];
            t[k][b] = Reflected ? (c >> 8) ^ t[0][c & 0xFF] : (c << 8) ^ t[0][c >> 24];
        }
    return t;
}

}  // namespace qav::engine::crcmath
