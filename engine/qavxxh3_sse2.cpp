// XXH3 (xxHash 0.8) accumulate and scramble on SSE2: two lanes a register
// (engine/qavxxh3_vec.h).
#include "qavxxh.h"

#if defined(QAV_X86) && defined(__SSE2__)

#include "qavintrin.h"
#include "qavxxh3_vec.h"

namespace qav::engine::xxh3 {
namespace {

// Carries XXH3's stripe and scramble steps in 128-bit registers, four to a stripe, through
// Xxh3Vec<Ops>. The struct is in an unnamed namespace, so this instantiation stays apart from
// those other variants make with their own Ops.
struct Ops {
    using V = __m128i;
    static QAV_INLINE V load(const std::uint8_t* p) noexcept { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static QAV_INLINE void store(std::uint8_t* p, V v) noexcept { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static QAV_INLINE V add(V a, V b) noexcept { return _mm_add_epi64(a, b); }
    static QAV_INLINE V bxor(V a, V b) noexcept { return _mm_xor_si128(a, b); }
    template <int S>
    static QAV_INLINE V shr(V a) noexcept { return _mm_srli_epi64(a, S); }
    template <int S>
    static QAV_INLINE V shl(V a) noexcept { return _mm_slli_epi64(a, S); }
    // Reads only the low 32 bits of each lane, so the stripe step needs no mask: for k =
    // 0x0000000200000003 it multiplies 3 by k shifted right 32, which is 2, and gets 6.
    static QAV_INLINE V mul32(V a, V b) noexcept { return _mm_mul_epu32(a, b); }
    // x is unsigned, so it widens with a zero upper half.
    static QAV_INLINE V splat(std::uint32_t x) noexcept { return _mm_set1_epi64x(x); }
    static QAV_INLINE V swap_pairs(V a) noexcept { return _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)); }
};

}  // namespace

// Takes whole blocks only, as each one ends in a scramble; a partial block belongs to end_sse2.
__attribute__((target("sse2"))) void compress_sse2(std::uint64_t* acc, const std::uint8_t* blocks,
                                                     std::size_t nblocks) noexcept
{
    Xxh3Vec<Ops>::blocks(acc, blocks, nblocks);
}

__attribute__((target("sse2"))) void end_sse2(std::uint64_t* acc, const std::uint8_t* end, std::size_t last) noexcept
{
    Xxh3Vec<Ops>::end(acc, end, last);
}

}  // namespace qav::engine::xxh3

#endif  // the architecture
