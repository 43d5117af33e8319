// xxHash 0.8 (XXH32, XXH64, XXH3): the portable engines and the list of
// XXH3's CPU variants.
#include "qavxxh.h"

namespace qav::engine {

using namespace xxh;

void Xxh32::compress(std::uint32_t* acc, const std::uint8_t* p, std::size_t n) noexcept
{
    std::uint32_t v0 = acc[0], v1 = acc[1], v2 = acc[2], v3 = acc[3];
    for (; n > 0; --n, p += 16) {
        v0 = xxh32_round(v0, load_le32(p));
        v1 = xxh32_round(v1, load_le32(p + 4));
        v2 = xxh32_round(v2, load_le32(p + 8));
        v3 = xxh32_round(v3, load_le32(p + 12));
    }
    acc[0] = v0, acc[1] = v1, acc[2] = v2, acc[3] = v3;
}

void Xxh64::compress(std::uint64_t* acc, const std::uint8_t* p, std::size_t n) noexcept
{
    std::uint64_t v0 = acc[0], v1 = acc[1], v2 = acc[2], v3 = acc[3];
    for (; n > 0; --n, p += 32) {
        v0 = xxh64_round(v0, load_le64(p));
        v1 = xxh64_round(v1, load_le64(p + 8));
        v2 = xxh64_round(v2, load_le64(p + 16));
        v3 = xxh64_round(v3, load_le64(p + 24));
    }
    acc[0] = v0, acc[1] = v1, acc[2] = v2, acc[3] = v3;
}

namespace {

QAV_INLINE void stripe(std::uint64_t* acc, const std::uint8_t* p, const std::uint8_t* secret) noexcept
{
    for (std::size_t i = 0; i < 8; ++i) {
        const std::uint64_t d = load_le64(p + 8 * i);
        const std::uint64_t k = d ^ load_le64(secret + 8 * i);
        acc[i ^ 1] += d;
        acc[i] += (k & 0xFFFFFFFFu) * (k >> 32);
    }
}

}  // namespace

void xxh3::stripes_portable(std::uint64_t* acc, const std::uint8_t* p, std::size_t n,
                            const std::uint8_t* secret) noexcept
{
    for (std::size_t s = 0; s < n; ++s)
        stripe(acc, p + STRIPE * s, secret + 8 * s);
}

void xxh3::compress_portable(std::uint64_t* acc, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    for (; nblocks > 0; --nblocks, blocks += BLOCK) {
        for (std::size_t s = 0; s < STRIPES_PER_BLOCK; ++s)
            stripe(acc, blocks + STRIPE * s, SECRET + 8 * s);
        for (std::size_t i = 0; i < 8; ++i) {
            std::uint64_t a = acc[i];
            a ^= a >> 47;
            a ^= load_le64(SECRET + SCRAMBLE_AT + 8 * i);
            acc[i] = a * P32_1;
        }
    }
}

// Widest first; the portable form last.
namespace {
constexpr Variant<Xxh3Fns> XXH3_VARIANTS[] = {
#if defined(QAV_X86)
    {{xxh3::compress_avx512, xxh3::stripes_avx512}, "xxh3_avx512", cpu::AVX512},
    {{xxh3::compress_avx2, xxh3::stripes_avx2}, "xxh3_avx2", cpu::AVX2},
#if defined(__SSE2__)
    {{xxh3::compress_sse2, xxh3::stripes_sse2}, "xxh3_sse2", 0},
#endif
#endif
#if defined(QAV_ARM64) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    {{xxh3::compress_neon, xxh3::stripes_neon}, "xxh3_neon", 0},
#endif
    {{xxh3::compress_portable, xxh3::stripes_portable}, "xxh3_portable", 0},
};
}  // namespace

const std::span<const Variant<Xxh3Fns>> Xxh3::variants = XXH3_VARIANTS;
constinit Dispatch<Xxh3Fns> Xxh3::chosen{XXH3_VARIANTS, true};

}  // namespace qav::engine
