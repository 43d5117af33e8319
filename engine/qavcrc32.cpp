// CRC-32 (ISO 3309, as zlib and gzip, RFC 1952, compute it) and the POSIX
// cksum CRC (IEEE Std 1003.1, cksum): the portable engines, slicing-by-8,
// and the lists of their CPU variants.
#include "qavcrc.h"
#include "qavbytes.h"
#include "qavcrc_fold.h"

namespace qav::engine {
namespace {

constexpr crcmath::Tables REFLECTED = crcmath::tables<true>();
constexpr crcmath::Tables NORMAL = crcmath::tables<false>();

}  // namespace

void crc32b::compress_portable(std::uint32_t* state, const std::uint8_t* p, std::size_t n) noexcept
{
    const auto& t = REFLECTED;
    std::uint32_t c = *state;
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t a = c ^ load_le32(p), b = load_le32(p + 4);
        c = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^
            t[3][b & 0xFF] ^ t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
    }
    for (; n > 0; --n, ++p)
        c = (c >> 8) ^ t[0][(c ^ *p) & 0xFF];
    *state = c;
}

void cksum::compress_portable(std::uint32_t* state, const std::uint8_t* p, std::size_t n) noexcept
{
    const auto& t = NORMAL;
    std::uint32_t c = *state;
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t a = c ^ load_be32(p), b = load_be32(p + 4);
        c = t[7][a >> 24] ^ t[6][(a >> 16) & 0xFF] ^ t[5][(a >> 8) & 0xFF] ^ t[4][a & 0xFF] ^
            t[3][b >> 24] ^ t[2][(b >> 16) & 0xFF] ^ t[1][(b >> 8) & 0xFF] ^ t[0][b & 0xFF];
    }
    for (; n > 0; --n, ++p)
        c = (c << 8) ^ t[0][(c >> 24) ^ *p];
    *state = c;
}

Cksum::Word Cksum::final(Word state, std::uint64_t length) noexcept
{
    for (; length != 0; length >>= 8)
        state = (state << 8) ^ NORMAL[0][(state >> 24) ^ (length & 0xFF)];
    return ~state;
}

namespace {
constexpr Variant<std::uint32_t> CRC32B_VARIANTS[] = {
#if defined(QAV_X86)
    {"crc32b_vpclmul", crc32b::compress_vpclmul, cpu::VPCLMUL | cpu::AVX512 | cpu::PCLMUL},
    {"crc32b_pclmul", crc32b::compress_pclmul, cpu::PCLMUL},
#endif
#if defined(QAV_ARM64)
    {"crc32b_armcrc", crc32b::compress_armcrc, cpu::ARM_CRC32},
#endif
    {"crc32b_portable", crc32b::compress_portable, 0},
};

constexpr Variant<std::uint32_t> CKSUM_VARIANTS[] = {
#if defined(QAV_X86)
    {"cksum_vpclmul", cksum::compress_vpclmul, cpu::VPCLMUL | cpu::AVX512 | cpu::PCLMUL},
    {"cksum_pclmul", cksum::compress_pclmul, cpu::PCLMUL},
#endif
#if defined(QAV_ARM64)
    {"cksum_pmull", cksum::compress_pmull, cpu::ARM_PMULL},
#endif
    {"cksum_portable", cksum::compress_portable, 0},
};
}  // namespace

const std::span<const Variant<std::uint32_t>> Crc32b::variants = CRC32B_VARIANTS;
constinit Compress<std::uint32_t> Crc32b::chosen = crc32b::compress_portable;
const std::span<const Variant<std::uint32_t>> Cksum::variants = CKSUM_VARIANTS;
constinit Compress<std::uint32_t> Cksum::chosen = cksum::compress_portable;
namespace {
const Chooser<Crc32b> choose_crc32b;
const Chooser<Cksum> choose_cksum;
}  // namespace

}  // namespace qav::engine
