// The POSIX cksum CRC with carry-less multiply folding on the ARMv8
// 64-bit polynomial multiply (pmull, pmull2): eight 128-bit lanes, then
// one, Barrett's reduction at the end. The arithmetic is that of
// qavcrc_x86.h, not reflected.
#include "qavcrc.h"
#include "qavbytes.h"
#include "qavcrc_fold.h"

#if defined(QAV_ARM64)

#include <arm_neon.h>

#define QAV_PMULL_TARGET __attribute__((target("+crypto")))

namespace qav::engine::cksum {
namespace {

// The lane's first byte becomes its top byte.
QAV_PMULL_TARGET QAV_INLINE uint64x2_t load(const std::uint8_t* p) noexcept
{
    const uint8x16_t v = vrev64q_u8(vld1q_u8(p));
    return vreinterpretq_u64_u8(vextq_u8(v, v, 8));
}

QAV_PMULL_TARGET QAV_INLINE uint64x2_t pair(crcmath::Fold f) noexcept
{
    return vcombine_u64(vcreate_u64(f.lo), vcreate_u64(f.hi));
}

QAV_PMULL_TARGET QAV_INLINE uint64x2_t clmul(std::uint64_t a, std::uint64_t b) noexcept
{
    return vreinterpretq_u64_p128(vmull_p64(static_cast<poly64_t>(a), static_cast<poly64_t>(b)));
}

// x carried forward by k's distance, plus y.
QAV_PMULL_TARGET QAV_INLINE uint64x2_t fold(uint64x2_t x, uint64x2_t k, uint64x2_t y) noexcept
{
    const uint64x2_t lo = clmul(vgetq_lane_u64(x, 0), vgetq_lane_u64(k, 0));
    const uint64x2_t hi =
        vreinterpretq_u64_p128(vmull_high_p64(vreinterpretq_p64_u64(x), vreinterpretq_p64_u64(k)));
    return veorq_u64(veorq_u64(lo, hi), y);
}

template <unsigned D>
QAV_PMULL_TARGET QAV_INLINE uint64x2_t k() noexcept
{
    static constexpr crcmath::Fold K = crcmath::fold<false>(D);
    return pair(K);
}

QAV_PMULL_TARGET QAV_INLINE std::uint32_t reduce(uint64x2_t v) noexcept
{
    static constexpr crcmath::Reduce R = crcmath::reduce<false>();
    const std::uint64_t lo = vgetq_lane_u64(v, 0);
    // w = hi * x^96 + lo * x^32, 96 bits.
    const uint64x2_t w = veorq_u64(clmul(vgetq_lane_u64(v, 1), R.k96), vcombine_u64(vcreate_u64(lo << 32),
                                                                                    vcreate_u64(lo >> 32)));
    const std::uint64_t u = vgetq_lane_u64(clmul(vgetq_lane_u64(w, 1), R.k64), 0) ^ vgetq_lane_u64(w, 0);
    const std::uint64_t q = vgetq_lane_u64(clmul(u >> 32, R.mu), 0) >> 32;
    return static_cast<std::uint32_t>(u ^ vgetq_lane_u64(clmul(q, R.p), 0));
}

}  // namespace

QAV_PMULL_TARGET void compress_pmull(std::uint32_t* state, const std::uint8_t* p, std::size_t n) noexcept
{
    if (n < 16) {
        compress_portable(state, p, n);
        return;
    }
    uint64x2_t x = veorq_u64(load(p), vcombine_u64(vcreate_u64(0), vcreate_u64(std::uint64_t{*state} << 32)));
    p += 16;
    n -= 16;
    if (n >= 112) {
        uint64x2_t l[8];
        l[0] = x;
        for (int i = 1; i < 8; ++i)
            l[i] = load(p + 16 * (i - 1));
        p += 112;
        n -= 112;
        const uint64x2_t k8 = k<1024>();
        for (; n >= 128; n -= 128, p += 128)
            for (int i = 0; i < 8; ++i)
                l[i] = fold(l[i], k8, load(p + 16 * i));
        const uint64x2_t a = fold(l[0], k<896>(), fold(l[1], k<768>(), l[7]));
        const uint64x2_t b = fold(l[2], k<640>(), fold(l[3], k<512>(), a));
        const uint64x2_t c = fold(l[4], k<384>(), fold(l[5], k<256>(), b));
        x = fold(l[6], k<128>(), c);
    }
    const uint64x2_t k1 = k<128>();
    for (; n >= 16; n -= 16, p += 16)
        x = fold(x, k1, load(p));
    *state = reduce(x);
    if (n != 0)
        compress_portable(state, p, n);
}

}  // namespace qav::engine::cksum

#endif
