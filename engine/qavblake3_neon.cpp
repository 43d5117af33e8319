// BLAKE3 ("BLAKE3: one function, fast everywhere", 2020) hash_many on NEON
// (ARMv8 Advanced SIMD): four inputs at once, the rounds of
// qavblake3_rounds.h on Q registers. A rotation is a shift and a
// shift-insert, by 16 a swap of the halves.
#include "qavblake3.h"

#if defined(QAV_ARM64) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__

#include "qavblake3_rounds.h"

#include <arm_neon.h>

namespace qav::engine::blake3 {
namespace {

// Rows a..d become columns.
QAV_INLINE void transpose(uint32x4_t& a, uint32x4_t& b, uint32x4_t& c, uint32x4_t& d) noexcept
{
    const uint32x4x2_t ab = vtrnq_u32(a, b), cd = vtrnq_u32(c, d);
    a = vcombine_u32(vget_low_u32(ab.val[0]), vget_low_u32(cd.val[0]));
    b = vcombine_u32(vget_low_u32(ab.val[1]), vget_low_u32(cd.val[1]));
    c = vcombine_u32(vget_high_u32(ab.val[0]), vget_high_u32(cd.val[0]));
    d = vcombine_u32(vget_high_u32(ab.val[1]), vget_high_u32(cd.val[1]));
}

struct NeonOps {
    using V = uint32x4_t;
    static constexpr std::size_t LANES = 4;
    static constexpr std::size_t FEWEST = 2;
    static QAV_INLINE V add(V a, V b) noexcept { return vaddq_u32(a, b); }
    static QAV_INLINE V xor_(V a, V b) noexcept { return veorq_u32(a, b); }
    template <int S>
    static QAV_INLINE V rotr(V x) noexcept
    {
        if constexpr (S == 16)
            return vreinterpretq_u32_u16(vrev32q_u16(vreinterpretq_u16_u32(x)));
        else
            return vsriq_n_u32(vshlq_n_u32(x, 32 - S), x, S);
    }
    static QAV_INLINE V set1(std::uint32_t w) noexcept { return vdupq_n_u32(w); }
    static QAV_INLINE V load(const std::uint32_t* p) noexcept { return vld1q_u32(p); }
    // Little-endian words, as the lanes are.
    static QAV_INLINE V load(const std::uint8_t* p) noexcept { return vreinterpretq_u32_u8(vld1q_u8(p)); }
    static QAV_INLINE void prefetch(const std::uint8_t*) noexcept {}
    static QAV_INLINE void message(V (&m)[16], const std::uint8_t* const (&in)[LANES], std::size_t offset) noexcept
    {
        for (int q = 0; q < 4; ++q) {
            for (std::size_t i = 0; i < LANES; ++i)
                m[4 * q + i] = load(in[i] + offset + 16 * q);
            transpose(m[4 * q], m[4 * q + 1], m[4 * q + 2], m[4 * q + 3]);
        }
    }
    static QAV_INLINE void store(V (&h)[8], std::uint8_t* out, std::size_t used) noexcept
    {
        transpose(h[0], h[1], h[2], h[3]);
        transpose(h[4], h[5], h[6], h[7]);
        for (std::size_t i = 0; i < used; ++i) {
            vst1q_u8(out + OUT_BYTES * i, vreinterpretq_u8_u32(h[i]));
            vst1q_u8(out + OUT_BYTES * i + 16, vreinterpretq_u8_u32(h[4 + i]));
        }
    }
};

}  // namespace

// Two or three inputs left over take a pass of four, one the portable form.
void hash_many_neon(const std::uint8_t* input, std::size_t n, std::size_t blocks, const std::uint32_t key[8],
                    std::uint64_t counter, bool increment, std::uint8_t flags, std::uint8_t flags_start,
                    std::uint8_t flags_end, std::uint8_t* out) noexcept
{
    hash_many<NeonOps, hash_many_portable>(input, n, blocks, key, counter, increment, flags, flags_start, flags_end,
                                           out);
}

}  // namespace qav::engine::blake3

#endif  // the architecture
