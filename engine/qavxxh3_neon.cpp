// XXH3 (xxHash 0.8) accumulate and scramble on NEON (ARMv8 Advanced SIMD):
// two lanes a Q register, four to a stripe (engine/qavxxh3_vec.h); the
// 32 x 32-bit products are umull of the narrowed halves.
#include "qavxxh.h"

#if defined(QAV_ARM64) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__

#include "qavxxh3_vec.h"

#include <arm_neon.h>

namespace qav::engine::xxh3 {
namespace {

struct Ops {
    using V = uint64x2_t;
    static QAV_INLINE V load(const std::uint8_t* p) noexcept { return vreinterpretq_u64_u8(vld1q_u8(p)); }
    static QAV_INLINE void store(std::uint8_t* p, V v) noexcept { vst1q_u8(p, vreinterpretq_u8_u64(v)); }
    static QAV_INLINE V add(V a, V b) noexcept { return vaddq_u64(a, b); }
    static QAV_INLINE V bxor(V a, V b) noexcept { return veorq_u64(a, b); }
    template <int S>
    static QAV_INLINE V shr(V a) noexcept { return vshrq_n_u64(a, S); }
    template <int S>
    static QAV_INLINE V shl(V a) noexcept { return vshlq_n_u64(a, S); }
    static QAV_INLINE V mul32(V a, V b) noexcept { return vmull_u32(vmovn_u64(a), vmovn_u64(b)); }
    static QAV_INLINE V splat(std::uint32_t x) noexcept { return vdupq_n_u64(x); }
    static QAV_INLINE V swap_pairs(V a) noexcept { return vextq_u64(a, a, 1); }
};

}  // namespace

void compress_neon(std::uint64_t* acc, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    Xxh3Vec<Ops>::blocks(acc, blocks, nblocks);
}

void end_neon(std::uint64_t* acc, const std::uint8_t* end, std::size_t last) noexcept
{
    Xxh3Vec<Ops>::end(acc, end, last);
}

}  // namespace qav::engine::xxh3

#endif  // the architecture
