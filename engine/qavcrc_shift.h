// Joining CRCs over the polynomial 0x04C11DB7 of qavcrc.h computed apart:
// a CRC register is affine in the bytes, so the register after A then B is
// the register after A moved past |B| zero bytes, XOR the register of B
// from zero. Moving past n zero bytes multiplies the register's polynomial
// by x^(8n) modulo P in GF(2)[x]; x^(8n) comes from a table of x^(2^k).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qav::engine::crc_shift {

inline constexpr std::uint32_t POLY = 0x04C11DB7;  // x^32 implied

// a(x) * b(x) mod P, bit i the coefficient of x^i (Horner over a's bits).
constexpr std::uint32_t mul_mod(std::uint32_t a, std::uint32_t b) noexcept
{
    std::uint32_t r = 0;
    for (int i = 31; i >= 0; --i) {
        r = (r << 1) ^ ((r >> 31) != 0 ? POLY : 0u);
        if (((a >> i) & 1u) != 0)
            r ^= b;
    }
    return r;
}

struct Powers {
    std::uint32_t x2k[67];  // x^(2^k) mod P; 8n < 2^67 for any 64-bit n
};

constexpr Powers make_powers() noexcept
{
    Powers t{};
    t.x2k[0] = 2;  // x
    for (int k = 1; k < 67; ++k)
        t.x2k[k] = mul_mod(t.x2k[k - 1], t.x2k[k - 1]);
    return t;
}

inline constexpr Powers POWERS = make_powers();

// x^(8n) mod P.
constexpr std::uint32_t x8n(std::uint64_t n) noexcept
{
    std::uint32_t r = 1u;
    for (int k = 3; n != 0; n >>= 1, ++k)
        if ((n & 1u) != 0)
            r = mul_mod(r, POWERS.x2k[k]);
    return r;
}

constexpr std::uint32_t reflect(std::uint32_t v) noexcept
{
    std::uint32_t r = 0;
    for (int i = 0; i < 32; ++i, v >>= 1)
        r = (r << 1) | (v & 1u);
    return r;
}

// The cksum register (most significant bit first) after n zero bytes more.
constexpr std::uint32_t cksum(std::uint32_t reg, std::uint64_t n) noexcept { return mul_mod(reg, x8n(n)); }

// The same of the reflected CRC-32 register (zlib's, before its final
// complement): bit i stands for x^(31-i).
constexpr std::uint32_t crc32b(std::uint32_t reg, std::uint64_t n) noexcept
{
    return reflect(mul_mod(reflect(reg), x8n(n)));
}

}  // namespace qav::engine::crc_shift
