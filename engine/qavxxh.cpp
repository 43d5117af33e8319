// xxHash 0.8 (XXH32, XXH64, XXH3): the portable engines and the list of
// XXH3's CPU variants.
#include "qavxxh.h"

namespace qav::engine {

using namespace xxh;

namespace {

QAV_INLINE void stripe(std::uint64_t* acc, const std::uint8_t* p, const std::uint8_t* secret) noexcept
{
    for (std::size_t i = 0; i < 8; ++i) {
        const std::uint64_t d = load_le64(p + 8 * i);
        const std::uint64_t k = d ^ load_le64(secret + 8 * i);
        // The raw word goes to the neighbouring lane (word 0 to acc[1], word 1 to acc[0]), so
        // input still counts when half of k is zero and the product vanishes.
        acc[i ^ 1] += d;
        acc[i] += (k & 0xFFFFFFFFu) * (k >> 32);
    }
}

}  // namespace

void xxh3::end_portable(std::uint64_t* acc, const std::uint8_t* end, std::size_t last) noexcept
{
    const std::uint8_t* p = end - last;
    // Subtracting 1 holds the final stripe back even from a whole block: 1024 gives 15 stripes
    // here, 100 gives one, 64 or fewer none.
    for (std::size_t s = 0; s < (last - 1) / STRIPE; ++s)
        stripe(acc, p + STRIPE * s, SECRET + 8 * s);
    // With last = 100 this takes again 28 bytes the loop took; with last below 64 it starts before
    // p.
    stripe(acc, end - STRIPE, SECRET + LAST_STRIPE_AT);
}

void xxh3::compress_portable(std::uint64_t* acc, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    for (; nblocks > 0; --nblocks, blocks += BLOCK) {
        // The secret advances 8 bytes a stripe, so stripe 15 ends at byte 183 of 192.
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
// An entry needing 0 ends the search in first_runnable, so anything after it is reached only
// through set().
constexpr Variant<Xxh3Fns> XXH3_VARIANTS[] = {
#if defined(QAV_X86)
    {{xxh3::compress_avx512, xxh3::end_avx512}, "xxh3_avx512", cpu::AVX512},
    {{xxh3::compress_avx2, xxh3::end_avx2}, "xxh3_avx2", cpu::AVX2},
#if defined(__SSE2__)
    {{xxh3::compress_sse2, xxh3::end_sse2}, "xxh3_sse2", 0},
#endif
#endif
#if defined(QAV_ARM64) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    {{xxh3::compress_neon, xxh3::end_neon}, "xxh3_neon", 0},
#endif
    {{xxh3::compress_portable, xxh3::end_portable}, "xxh3_portable", 0},
};
}  // namespace

const std::span<const Variant<Xxh3Fns>> Xxh3::variants = XXH3_VARIANTS;
// Constant initialization makes the portable entry callable even from other files' static
// initializers.
constinit Dispatch<Xxh3Fns> Xxh3::chosen{XXH3_VARIANTS, true};

}  // namespace qav::engine
