// CRC-32 (ISO 3309, as zlib and gzip, RFC 1952, compute it), the POSIX
// cksum CRC (IEEE Std 1003.1, cksum), CRC-32C (RFC 3720, B.4) and the
// 64-bit CRC of the NVM Express NVM Command Set (CRC-64/NVME): the portable
// engines, slicing-by-16 over three stretches at once, and the lists of
// their CPU variants.
#include "qavcrc.h"
#include "qavbytes.h"
#include "qavcrc_fold.h"

namespace qav::engine {
namespace {

// The Castagnoli polynomial, 0x1EDC6F41; reflected, 0x82F63B78.
constexpr std::uint32_t CASTAGNOLI = crcmath::Crc32cKind::POLY;

template <bool Reflected, class Word, Word Poly>
constexpr crcmath::TablesOf<Word> TABLES = crcmath::tables<Reflected, Word, Poly>();
constexpr const crcmath::Tables& NORMAL = TABLES<false, std::uint32_t, crcmath::POLY>;

template <class Word, bool Reflected>
QAV_INLINE Word load_word(const std::uint8_t* p) noexcept
{
    if constexpr (sizeof(Word) == 8)
        return load_le64(p);
    else
        return Reflected ? load_le32(p) : load_be32(p);
}

// The register after B bytes of message (its first word already holding the
// register), each byte looked up in the table of its distance from the end.
template <bool Reflected, int B, class Word>
QAV_INLINE Word slice(const crcmath::TablesOf<Word>& t, Word c, const std::uint8_t* p) noexcept
{
    constexpr int S = sizeof(Word);
    Word r = 0;
    for (int w = 0; w < B / S; ++w) {
        const Word v = load_word<Word, Reflected>(p + S * w) ^ (w == 0 ? c : 0);
        for (int j = 0; j < S; ++j) {
            const unsigned byte = Reflected ? (v >> (8 * j)) & 0xFF : (v >> (8 * (S - 1 - j))) & 0xFF;
            r ^= t[B - 1 - (S * w + j)][byte];
        }
    }
    return r;
}

using crcmath::Shift;
using crcmath::shift;
using crcmath::shift_tables;

// Three stretches of SEGMENT bytes at a time, each its own chain of table
// lookups, so that their latencies overlap; a CRC is linear, so the first
// two registers are carried over the stretches after them and added.
constexpr std::size_t SEGMENT = 256;
template <bool Reflected, class Word, Word Poly>
constexpr Shift<Word> SHIFT1 = shift_tables<Reflected, Word, Poly>(SEGMENT);
template <bool Reflected, class Word, Word Poly>
constexpr Shift<Word> SHIFT2 = shift_tables<Reflected, Word, Poly>(2 * SEGMENT);

template <bool Reflected, class Word = std::uint32_t, Word Poly = Word{crcmath::POLY}>
QAV_INLINE Word portable(Word c, const std::uint8_t* p, std::size_t n) noexcept
{
    const auto& t = TABLES<Reflected, Word, Poly>;
    for (; n >= 3 * SEGMENT; n -= 3 * SEGMENT, p += 3 * SEGMENT) {
        Word a = c, b = 0, d = 0;
        for (std::size_t i = 0; i < SEGMENT; i += 16) {
            a = slice<Reflected, 16>(t, a, p + i);
            b = slice<Reflected, 16>(t, b, p + SEGMENT + i);
            d = slice<Reflected, 16>(t, d, p + 2 * SEGMENT + i);
        }
        c = shift(SHIFT2<Reflected, Word, Poly>, a) ^ shift(SHIFT1<Reflected, Word, Poly>, b) ^ d;
    }
    for (; n >= 16; n -= 16, p += 16)
        c = slice<Reflected, 16>(t, c, p);
    if (n >= 8) {
        c = slice<Reflected, 8>(t, c, p);
        n -= 8;
        p += 8;
    }
    constexpr int top = 8 * sizeof(Word) - 8;
    for (; n > 0; --n, ++p)
        c = Reflected ? (c >> 8) ^ t[0][(c ^ *p) & 0xFF] : static_cast<Word>(c << 8) ^ t[0][(c >> top) ^ *p];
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
    *state = portable<true, std::uint32_t, CASTAGNOLI>(*state, p, n);
}

void crc64nvme::compress_portable(std::uint64_t* state, const std::uint8_t* p, std::size_t n) noexcept
{
    *state = portable<true, std::uint64_t, crcmath::Crc64NvmeKind::POLY>(*state, p, n);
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
#if defined(QAV_X86)
    {{crc32c::compress_vpclmul}, "crc32c_vpclmul", cpu::VPCLMUL | cpu::AVX512 | cpu::PCLMUL | cpu::SSE42},
    {{crc32c::compress_sse42}, "crc32c_sse42", cpu::SSE42},
#endif
#if defined(QAV_ARM64)
    {{crc32c::compress_armcrc}, "crc32c_armcrc", cpu::ARM_CRC32},
#endif
    {{crc32c::compress_portable}, "crc32c_portable", 0},
};

constexpr BlockVariant<std::uint64_t> CRC64NVME_VARIANTS[] = {
#if defined(QAV_X86)
    {{crc64nvme::compress_vpclmul}, "crc64nvme_vpclmul", cpu::VPCLMUL | cpu::AVX512 | cpu::PCLMUL},
    {{crc64nvme::compress_pclmul}, "crc64nvme_pclmul", cpu::PCLMUL},
#endif
#if defined(QAV_ARM64)
    {{crc64nvme::compress_pmull}, "crc64nvme_pmull", cpu::ARM_PMULL},
#endif
    {{crc64nvme::compress_portable}, "crc64nvme_portable", 0},
};
}  // namespace

const std::span<const BlockVariant<std::uint32_t>> Crc32b::variants = CRC32B_VARIANTS;
constinit BlockDispatch<std::uint32_t> Crc32b::chosen{CRC32B_VARIANTS, true};
const std::span<const BlockVariant<std::uint32_t>> Cksum::variants = CKSUM_VARIANTS;
constinit BlockDispatch<std::uint32_t> Cksum::chosen{CKSUM_VARIANTS, true};
const std::span<const BlockVariant<std::uint32_t>> Crc32c::variants = CRC32C_VARIANTS;
constinit BlockDispatch<std::uint32_t> Crc32c::chosen{CRC32C_VARIANTS, true};
const std::span<const BlockVariant<std::uint64_t>> Crc64Nvme::variants = CRC64NVME_VARIANTS;
constinit BlockDispatch<std::uint64_t> Crc64Nvme::chosen{CRC64NVME_VARIANTS, true};

}  // namespace qav::engine
