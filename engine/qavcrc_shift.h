// Joining CRCs computed apart: a CRC register is affine in the bytes, so
// the register after A then B is the register after A moved past |B| zero
// bytes, XOR the register of B from zero. Moving past n zero bytes
// multiplies the register's polynomial by x^(8n) modulo P in GF(2)[x];
// x^(8n) comes from a table of x^(2^k). For the polynomial 0x04C11DB7 of
// qavcrc.h (cksum's CRC and CRC32B), CRC-32C's 0x1EDC6F41 and
// CRC-64/NVME's 0xAD93D23594C93659 (reflected 0x9A6C9329AC4BC9B5).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qav::engine::crc_shift {

inline constexpr std::uint32_t POLY = 0x04C11DB7;  // x^32 implied
inline constexpr std::uint32_t CASTAGNOLI = 0x1EDC6F41;
inline constexpr std::uint64_t NVME = 0xAD93D23594C93659;  // x^64 implied

// a(x) * b(x) mod P, bit i the coefficient of x^i (Horner over a's bits).
template <class Word, Word Poly>
constexpr Word mul_mod_of(Word a, Word b) noexcept
{
    constexpr int W = 8 * sizeof(Word);
    Word r = 0;
    for (int i = W - 1; i >= 0; --i) {
        r = static_cast<Word>(r << 1) ^ ((r >> (W - 1)) != 0 ? Poly : Word{0});
        if (((a >> i) & 1u) != 0)
            r ^= b;
    }
    return r;
}

constexpr std::uint32_t mul_mod(std::uint32_t a, std::uint32_t b) noexcept { return mul_mod_of<std::uint32_t, POLY>(a, b); }

template <class Word>
struct Powers {
    Word x2k[67];  // x^(2^k) mod P; 8n < 2^67 for any 64-bit n
};

template <class Word, Word Poly>
constexpr Powers<Word> make_powers() noexcept
{
    Powers<Word> t{};
    t.x2k[0] = 2;  // x
    for (int k = 1; k < 67; ++k)
        t.x2k[k] = mul_mod_of<Word, Poly>(t.x2k[k - 1], t.x2k[k - 1]);
    return t;
}

template <class Word, Word Poly>
inline constexpr Powers<Word> POWERS_OF = make_powers<Word, Poly>();
inline constexpr Powers<std::uint32_t> POWERS = POWERS_OF<std::uint32_t, POLY>;

// x^(8n) mod P.
template <class Word, Word Poly>
constexpr Word x8n_of(std::uint64_t n) noexcept
{
    Word r = 1u;
    for (int k = 3; n != 0; n >>= 1, ++k)
        if ((n & 1u) != 0)
            r = mul_mod_of<Word, Poly>(r, POWERS_OF<Word, Poly>.x2k[k]);
    return r;
}

constexpr std::uint32_t x8n(std::uint64_t n) noexcept { return x8n_of<std::uint32_t, POLY>(n); }

template <class Word>
constexpr Word reflect_of(Word v) noexcept
{
    Word r = 0;
    for (unsigned i = 0; i < 8 * sizeof(Word); ++i, v >>= 1)
        r = static_cast<Word>(r << 1) | (v & 1u);
    return r;
}

constexpr std::uint32_t reflect(std::uint32_t v) noexcept { return reflect_of(v); }

// The cksum register (most significant bit first) after n zero bytes more.
constexpr std::uint32_t cksum(std::uint32_t reg, std::uint64_t n) noexcept { return mul_mod(reg, x8n(n)); }

// The same of a reflected register (before its final complement): bit i
// stands for x^(W-1-i).
template <class Word, Word Poly>
constexpr Word reflected(Word reg, std::uint64_t n) noexcept
{
    return reflect_of(mul_mod_of<Word, Poly>(reflect_of(reg), x8n_of<Word, Poly>(n)));
}

// zlib's CRC-32 register.
constexpr std::uint32_t crc32b(std::uint32_t reg, std::uint64_t n) noexcept
{
    return reflected<std::uint32_t, POLY>(reg, n);
}

constexpr std::uint32_t crc32c(std::uint32_t reg, std::uint64_t n) noexcept
{
    return reflected<std::uint32_t, CASTAGNOLI>(reg, n);
}

constexpr std::uint64_t crc64nvme(std::uint64_t reg, std::uint64_t n) noexcept
{
    return reflected<std::uint64_t, NVME>(reg, n);
}

}  // namespace qav::engine::crc_shift
