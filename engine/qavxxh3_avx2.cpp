// XXH3 (xxHash 0.8) accumulate and scramble on AVX2: four lanes a register
// (engine/qavxxh3_vec.h).
#include "qavxxh.h"

#if defined(QAV_X86)

#include "qavintrin.h"
#include "qavxxh3_vec.h"

namespace qav::engine::xxh3 {
namespace {

// Supplies the 256-bit operations with which Xxh3Vec<Ops> runs XXH3's long-input loop, a 64-byte
// stripe being two registers. Both entry points load the eight accumulators from acc, work on them
// in registers and store them once at the end, so acc carries the state from call to call. Whole
// blocks go through compress_avx2 first; end_avx2 then takes the tail.
struct Ops {
    using V = __m256i;
    static QAV_INLINE V load(const std::uint8_t* p) noexcept { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static QAV_INLINE void store(std::uint8_t* p, V v) noexcept { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static QAV_INLINE V add(V a, V b) noexcept { return _mm256_add_epi64(a, b); }
    static QAV_INLINE V bxor(V a, V b) noexcept { return _mm256_xor_si256(a, b); }
    template <int S>
    static QAV_INLINE V shr(V a) noexcept { return _mm256_srli_epi64(a, S); }
    template <int S>
    static QAV_INLINE V shl(V a) noexcept { return _mm256_slli_epi64(a, S); }
    static QAV_INLINE V mul32(V a, V b) noexcept { return _mm256_mul_epu32(a, b); }
    static QAV_INLINE V splat(std::uint32_t x) noexcept { return _mm256_set1_epi64x(x); }
    // Swaps the 64-bit lanes within each 128-bit half, so lanes 0 1 2 3 become 1 0 3 2.
    static QAV_INLINE V swap_pairs(V a) noexcept { return _mm256_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)); }
};

}  // namespace

// The CPU must support AVX2. With nblocks zero, acc is stored back unchanged.
__attribute__((target("avx2"))) void compress_avx2(std::uint64_t* acc, const std::uint8_t* blocks,
                                                     std::size_t nblocks) noexcept
{
    Xxh3Vec<Ops>::blocks(acc, blocks, nblocks);
}

__attribute__((target("avx2"))) void end_avx2(std::uint64_t* acc, const std::uint8_t* end, std::size_t last) noexcept
{
    Xxh3Vec<Ops>::end(acc, end, last);
}

}  // namespace qav::engine::xxh3

#endif  // the architecture
