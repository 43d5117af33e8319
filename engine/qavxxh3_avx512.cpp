// XXH3 (xxHash 0.8) accumulate and scramble on AVX-512: the whole stripe in one register
// (engine/qavxxh3_vec.h).
#include "qavxxh.h"

#if defined(QAV_X86)

#include "qavintrin.h"
#include "qavxxh3_vec.h"

namespace qav::engine::xxh3 {
namespace {

// Gives Xxh3Vec<Ops> 512-bit operations, so all eight accumulators sit in one register and its
// per-vector loops run once. compress_avx512 scrambles after each whole block, while end_avx512
// adds the remaining stripes without a scramble.
struct Ops {
    using V = __m512i;
    // Unaligned, since the secret is read at steps of 8 bytes from stripe to stripe.
    static QAV_INLINE V load(const std::uint8_t* p) noexcept { return _mm512_loadu_si512(p); }
    static QAV_INLINE void store(std::uint8_t* p, V v) noexcept { _mm512_storeu_si512(p, v); }
    static QAV_INLINE V add(V a, V b) noexcept { return _mm512_add_epi64(a, b); }
    static QAV_INLINE V bxor(V a, V b) noexcept { return _mm512_xor_si512(a, b); }
    template <int S>
    static QAV_INLINE V shr(V a) noexcept { return _mm512_srli_epi64(a, S); }
    template <int S>
    static QAV_INLINE V shl(V a) noexcept { return _mm512_slli_epi64(a, S); }
    static QAV_INLINE V mul32(V a, V b) noexcept { return _mm512_mul_epu32(a, b); }
    static QAV_INLINE V splat(std::uint32_t x) noexcept { return _mm512_set1_epi64(x); }
    static QAV_INLINE V swap_pairs(V a) noexcept { return _mm512_shuffle_epi32(a, _MM_PERM_BADC); }
};

}  // namespace

__attribute__((target("avx512f"))) void compress_avx512(std::uint64_t* acc, const std::uint8_t* blocks,
                                                     std::size_t nblocks) noexcept
{
    Xxh3Vec<Ops>::blocks(acc, blocks, nblocks);
}

// last must be at least 1, as last - 1 would wrap at zero. The closing stripe is the 64 bytes
// before end, overlapping earlier ones if need be: with last = 100, one stripe is read from the
// start and the final one rereads 28 bytes.
__attribute__((target("avx512f"))) void end_avx512(std::uint64_t* acc, const std::uint8_t* end, std::size_t last) noexcept
{
    Xxh3Vec<Ops>::end(acc, end, last);
}

}  // namespace qav::engine::xxh3

#endif  // the architecture
