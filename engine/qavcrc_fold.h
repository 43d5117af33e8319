// The arithmetic behind the CRC engines, shared by the portable forms and
// the carry-less multiply variants: the byte tables and the folding
// constants, all computed at compile time, over P = x^32 + 0x04C11DB7 and
// over any other polynomial of degree 32 or 64 (CRC-32C's, CRC-64/NVME's).
//
// A polynomial is a word whose bit i is the coefficient of x^i. The
// reflected CRC (CRC32B) keeps its register and the message bit-reversed:
// a 64-bit operand of a reflected multiply is rev64(a), and a carry-less
// multiply of rev64(a) by rev64(b) gives rev128(a * b * x). The constants
// below absorb that extra x.
#pragma once

#include "qavbytes.h"

#include <array>
#include <cstdint>

namespace qav::engine::crcmath {

constexpr std::uint32_t POLY = 0x04C11DB7u;        // P without its x^32 term
constexpr std::uint64_t POLY33 = 0x104C11DB7ull;   // P
constexpr std::uint32_t POLY_REFLECTED = 0xEDB88320u;

// x^k mod a polynomial of Word's width, given without its top term.
template <class Word>
constexpr Word xpow_of(unsigned k, Word poly) noexcept
{
    constexpr Word top = Word{1} << (8 * sizeof(Word) - 1);
    Word r = 1;
    for (unsigned i = 0; i < k; ++i)
        r = (r & top) ? static_cast<Word>(r << 1) ^ poly : static_cast<Word>(r << 1);
    return r;
}

// x^k mod P, or mod another polynomial of degree 32 given without its x^32.
constexpr std::uint32_t xpow(unsigned k, std::uint32_t poly = POLY) noexcept { return xpow_of(k, poly); }

// floor(x^64 / P), of degree 32: Barrett's multiplier.
constexpr std::uint64_t barrett_mu(std::uint32_t poly = POLY) noexcept
{
    // Long division; the remainder starts at x^64, whose first step takes
    // out P * x^32 and leaves poly * x^32.
    const std::uint64_t p33 = (1ull << 32) | poly;
    std::uint64_t q = 1ull << 32;
    std::uint64_t rem = static_cast<std::uint64_t>(poly) << 32;
    for (int i = 31; i >= 0; --i)
        if (rem & (1ull << (32 + i))) {
            q |= 1ull << i;
            rem ^= p33 << i;
        }
    return q;
}

// floor(x^128 / P) less its x^64 for P of degree 64: Barrett's multiplier,
// by the same long division; the quotient's bits come from the
// remainder's high word alone, so its low word is not kept.
constexpr std::uint64_t barrett_mu64(std::uint64_t poly) noexcept
{
    std::uint64_t q = 0, hi = poly;
    for (int i = 63; i >= 0; --i)
        if (hi & (1ull << i)) {
            q |= 1ull << i;
            hi ^= (1ull << i) ^ (i == 0 ? 0 : poly >> (64 - i));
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

constexpr std::uint32_t rev32(std::uint32_t v) noexcept { return static_cast<std::uint32_t>(rev64(v) >> 32); }

// A CRC as the folding sees it: its register's width (Word), its
// polynomial without the top term, and whether it is reflected.
template <class W, W Poly, bool Reflected>
struct Kind {
    using Word = W;
    static constexpr W POLY = Poly;
    static constexpr bool REFLECTED = Reflected;
};
using Crc32bKind = Kind<std::uint32_t, POLY, true>;
using CksumKind = Kind<std::uint32_t, POLY, false>;
using Crc32cKind = Kind<std::uint32_t, 0x1EDC6F41u, true>;
// CRC-64/NVME: reflected 0x9A6C9329AC4BC9B5.
using Crc64NvmeKind = Kind<std::uint64_t, 0xAD93D23594C93659ull, true>;
static_assert(rev64(Crc64NvmeKind::POLY) == 0x9A6C9329AC4BC9B5ull);

// The multipliers that carry a 128-bit lane d bits further along the
// message, one for each of its 64-bit halves as they sit in the register.
struct Fold {
    std::uint64_t lo, hi;
};

// Not reflected: the lane is c = hi * x^64 + lo, and c * x^d = hi * x^(d+64) + lo * x^d.
// Reflected: the register's low half holds rev64(hi), and each product
// gains an x. The same for a CRC of 64 bits: only the remainders are wider.
template <class K>
constexpr Fold fold_of(unsigned d) noexcept
{
    using W = typename K::Word;
    if constexpr (K::REFLECTED)
        return {rev64(xpow_of<W>(d + 63, K::POLY)), rev64(xpow_of<W>(d - 1, K::POLY))};
    else
        return {xpow_of<W>(d, K::POLY), xpow_of<W>(d + 64, K::POLY)};
}

template <bool Reflected>
constexpr Fold fold(unsigned d) noexcept
{
    return fold_of<Kind<std::uint32_t, POLY, Reflected>>(d);
}

// From one 128-bit lane v to the CRC register v * x^32 mod P: the high half
// is folded onto the low (x^96), then the top 32 bits of what is left
// (x^64), and Barrett's reduction takes the 64 bits to 32.
struct Reduce {
    std::uint64_t k96, k64, mu, p;
};

template <class K>
constexpr Reduce reduce_of() noexcept
{
    static_assert(sizeof(typename K::Word) == 4);
    constexpr std::uint64_t p33 = (1ull << 32) | K::POLY;
    if constexpr (K::REFLECTED)
        return {rev64(xpow(95, K::POLY)), rev64(xpow(63, K::POLY)), rev64(barrett_mu(K::POLY) << 31),
                rev64(p33 << 31)};
    else
        return {xpow(96, K::POLY), xpow(64, K::POLY), barrett_mu(K::POLY), p33};
}

template <bool Reflected>
constexpr Reduce reduce() noexcept
{
    return reduce_of<Kind<std::uint32_t, POLY, Reflected>>();
}

// The same for a reflected CRC of 64 bits, from a lane of A (low half) and
// B (high half) standing for A * x^64 + B. W = A * x^128 + B * x^64 (k127,
// whose product gains an x); then Barrett: q = Wh + floor(Wh * mu' / x^64)
// and the register Wl + the low half of q * P'. mu' and P' are given less
// their x^0 terms and shifted down one, so that the products' extra x puts
// those halves where they are read; P's x^0 term, always there, comes back
// as q.
struct Reduce64 {
    std::uint64_t k127, mu, p;
};

template <class K>
constexpr Reduce64 reduce64_of() noexcept
{
    static_assert(sizeof(typename K::Word) == 8 && K::REFLECTED && (K::POLY & 1) == 1);
    return {rev64(xpow_of<std::uint64_t>(127, K::POLY)), rev64(barrett_mu64(K::POLY) >> 1), rev64(K::POLY >> 1)};
}

// Slicing-by-16: table k maps a byte to the register change it makes with k
// zero bytes after it. The tables serve any polynomial of degree 32
// (CRC-32C's too), and, with Word 64 bits wide, of degree 64.
template <class Word = std::uint32_t>
using TablesOf = std::array<std::array<Word, 256>, 16>;
using Tables = TablesOf<>;

template <bool Reflected, class Word = std::uint32_t, Word Poly = Word{POLY}>
constexpr TablesOf<Word> tables() noexcept
{
    static_assert(Poly != POLY || rev32(POLY) == POLY_REFLECTED);
    constexpr int top = 8 * sizeof(Word) - 8;
    constexpr Word reflected_poly = static_cast<Word>(rev64(Poly) >> (64 - 8 * sizeof(Word)));
    TablesOf<Word> t{};
    for (unsigned b = 0; b < 256; ++b) {
        Word c = Reflected ? Word{b} : static_cast<Word>(Word{b} << top);
        for (int i = 0; i < 8; ++i) {
            if constexpr (Reflected)
                c = (c & 1) ? (c >> 1) ^ reflected_poly : c >> 1;
            else
                c = (c >> (top + 7)) ? static_cast<Word>(c << 1) ^ Poly : static_cast<Word>(c << 1);
        }
        t[0][b] = c;
    }
    for (int k = 1; k < 16; ++k)
        for (unsigned b = 0; b < 256; ++b) {
            const Word c = t[k - 1][b];
            t[k][b] = Reflected ? (c >> 8) ^ t[0][c & 0xFF] : static_cast<Word>(c << 8) ^ t[0][c >> top];
        }
    return t;
}

// The register after some zero bytes, looked up by byte of the register.
template <class Word>
using Shift = std::array<std::array<Word, 256>, sizeof(Word)>;

template <bool Reflected, class Word, Word Poly>
constexpr Shift<Word> shift_tables(unsigned zeros) noexcept
{
    // What each register bit alone becomes: x^i (bit W - 1 - i when
    // reflected) times x^(8 zeros), modulo P.
    constexpr int W = 8 * sizeof(Word);
    constexpr Word top = Word{1} << (W - 1);
    Word bit[W] = {};
    Word v = xpow_of<Word>(8 * zeros, Poly);
    for (int i = 0; i < W; ++i) {
        bit[Reflected ? W - 1 - i : i] = Reflected ? static_cast<Word>(rev64(v) >> (64 - W)) : v;
        v = (v & top) ? static_cast<Word>(v << 1) ^ Poly : static_cast<Word>(v << 1);
    }
    Shift<Word> t{};
    for (unsigned j = 0; j < sizeof(Word); ++j)
        for (unsigned b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k)
                if (b & (1u << k))
                    t[j][b] ^= bit[8 * j + k];
    return t;
}

template <class Word>
QAV_INLINE Word shift(const Shift<Word>& t, Word r) noexcept
{
    Word s = 0;
    for (unsigned j = 0; j < sizeof(Word); ++j)
        s ^= t[j][(r >> (8 * j)) & 0xFF];
    return s;
}

}  // namespace qav::engine::crcmath
