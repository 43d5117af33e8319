// CRC-32 (ISO 3309, as zlib and gzip, RFC 1952, compute it), the POSIX
// cksum CRC (IEEE Std 1003.1, cksum) and CRC-32C (RFC 3720, B.4): the
// portable engines, slicing-by-16 over three stretches at once, and the
// lists of their CPU variants.
#include "qavcrc.h"
#include "qavbytes.h"
#include "qavcrc_fold.h"

namespace qav::engine {
namespace {

// The Castagnoli polynomial, 0x1EDC6F41; reflected, 0x82F63B78.
constexpr std::uint32_t CASTAGNOLI = 0x1EDC6F41u;

template <bool Reflected, std::uint32_t Poly>
constexpr crcmath::Tables TABLES = crcmath::tables<Reflected, Poly>();
constexpr const crcmath::Tables& NORMAL = TABLES<false, crcmath::POLY>;

// The register after W words of message (its first word already holding the
// register), each byte looked up in the table of its distance from the end.
template <bool Reflected, int W>
QAV_INLINE std::uint32_t slice(const crcmath::Tables& t, std::uint32_t c, const std::uint8_t* p) noexcept
{
    std::uint32_t r = 0;
    for (int w = 0; w < W; ++w) {
        const std::uint32_t v = (Reflected ? load_le32(p + 4 * w) : load_be32(p + 4 * w)) ^ (w == 0 ? c : 0);
        for (int j = 0; j < 4; ++j) {
            const std::uint32_t byte = Reflected ? (v >> (8 * j)) & 0xFF : (v >> (24 - 8 * j)) & 0xFF;
            r ^= t[4 * W - 1 - (4 * w + j)][byte];
        }
    }
    return r;
}

// The register after some zero bytes, looked up by byte of the register.
using Shift = std::array<std::array<std::uint32_t, 256>, 4>;

using crcmath::rev32;

template <bool Reflected, std::uint32_t Poly>
constexpr Shift shift_tables(unsigned zeros) noexcept
{
    // What each register bit alone becomes: x^i (bit 31 - i when reflected)
    // times x^(8 zeros), modulo P.
    std::uint32_t bit[32] = {};
    std::uint32_t v = crcmath::xpow(8 * zeros, Poly);
    for (int i = 0; i < 32; ++i) {
        bit[Reflected ? 31 - i : i] = Reflected ? rev32(v) : v;
        v = (v & 0x80000000u) ? (v << 1) ^ Poly : v << 1;
    }
    Shift t{};
    for (int j = 0; j < 4; ++j)
        for (unsigned b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k)
                if (b & (1u << k))
                    t[j][b] ^= bit[8 * j + k];
    return t;
}

QAV_INLINE std::uint32_t shift(const Shift& t, std::uint32_t r) noexcept
{
    return t[0][r & 0xFF] ^ t[1][(r >> 8) & 0xFF] ^ t[2][(r >> 16) & 0xFF] ^ t[3][r >> 24];
}

// Three stretches of SEGMENT bytes at a time, each its own chain of table
// lookups, so that their latencies overlap; a CRC is linear, so the first
// two registers are carried over the stretches after them and added.
constexpr std::size_t SEGMENT = 256;
template <bool Reflected, std::uint32_t Poly>
constexpr Shift SHIFT1 = shift_tables<Reflected, Poly>(SEGMENT);
template <bool Reflected, std::uint32_t Poly>
constexpr Shift SHIFT2 = shift_tables<Reflected, Poly>(2 * SEGMENT);

template <bool Reflected, std::uint32_t Poly = crcmath::POLY>
QAV_INLINE std::uint32_t portable(std::uint32_t c, const std::uint8_t* p, std::size_t n) noexcept
{
    const auto& t = TABLES<Reflected, Poly>;
    for (; n >= 3 * SEGMENT; n -= 3 * SEGMENT, p += 3 * SEGMENT) {
        std::uint32_t a = c, b = 0, d = 0;
        for (std::size_t i = 0; i < SEGMENT; i += 16) {
            a = slice<Reflected, 4>(t, a, p + i);
            b = slice<Reflected, 4>(t, b, p + SEGMENT + i);
            d = slice<Reflected, 4>(t, d, p + 2 * SEGMENT + i);
        }
        c = shift(SHIFT2<Reflected, Poly>, a) ^ shift(SHIFT1<Reflected, Poly>, b) ^ d;
    }
    for (; n >= 16; n -= 16, p += 16)
        c = slice<Reflected, 4>(t, c, p);
    if (n >= 8) {
        c = slice<Reflected, 2>(t, c, p);
        n -= 8;
        p += 8;
    }
    for (; n > 0; --n, ++p)
        c = Reflected ? (c >> 8) ^ t[0][(c ^ *p) & 0xFF] : (c << 8) ^ t[0][(c >> 24) ^ *p];
    return c;
}

}  // namespace

void crc32b::compress_portable(std::uint32_t* state, const std::uint8_t* p, std::size_t n) noexcept
{
    *state = portable<true>(*state, p, n);
}

void cksum::compress_portable(std::uint32_t* state, const std::uint8_t* p, std::size_t n) noexcept
{
    *state = portable<false>(*state, p, n);
}

void crc32c::compress_portable(std::uint32_t* state, const std::uint8_t* p, std::size_t n) noexcept
{
    *state = portable<true, CASTAGNOLI>(*state, p, n);
}

Cksum::Word Cksum::final(Word state, std::uint64_t length) noexcept
{
    for (; length != 0; length >>= 8)
        state = (state << 8) ^ NORMAL[0][(state >> 24) ^ (length & 0xFF)];
    return ~state;
}

namespace {
constexpr BlockVariant<std::uint32_t> CRC32B_VARIANTS[] = {
#if defined(QAV_X86)
    {{crc32b::compress_vpclmul}, "crc32b_vpclmul", cpu::VPCLMUL | cpu::AVX512 | cpu::PCLMUL},
    {{crc32b::compress_pclmul}, "crc32b_pclmul", cpu::PCLMUL},
#endif
#if defined(QAV_ARM64)
    {{crc32b::compress_armcrc}, "crc32b_armcrc", cpu::ARM_CRC32},
#endif
    {{crc32b::compress_portable}, "crc32b_portable", 0},
};

constexpr BlockVariant<std::uint32_t> CKSUM_VARIANTS[] = {
#if defined(QAV_X86)
    {{cksum::compress_vpclmul}, "cksum_vpclmul", cpu::VPCLMUL | cpu::AVX512 | cpu::PCLMUL},
    {{cksum::compress_pclmul}, "cksum_pclmul", cpu::PCLMUL},
#endif
#if defined(QAV_ARM64)
    {{cksum::compress_pmull}, "cksum_pmull", cpu::ARM_PMULL},
#endif
    {{cksum::compress_portable}, "cksum_portable", 0},
};

constexpr BlockVariant<std::uint32_t> CRC32C_VARIANTS[] = {
    {{crc32c::compress_portable}, "crc32c_portable", 0},
};
}  // namespace

const std::span<const BlockVariant<std::uint32_t>> Crc32b::variants = CRC32B_VARIANTS;
constinit BlockDispatch<std::uint32_t> Crc32b::chosen{CRC32B_VARIANTS, true};
const std::span<const BlockVariant<std::uint32_t>> Cksum::variants = CKSUM_VARIANTS;
constinit BlockDispatch<std::uint32_t> Cksum::chosen{CKSUM_VARIANTS, true};
const std::span<const BlockVariant<std::uint32_t>> Crc32c::variants = CRC32C_VARIANTS;
constinit BlockDispatch<std::uint32_t> Crc32c::chosen{CRC32C_VARIANTS, true};

}  // namespace qav::engine
