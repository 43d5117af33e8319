// CRC-64/NVME (the NVM Express NVM Command Set's 64-bit CRC) with
// carry-less multiply folding on the ARMv8 64-bit polynomial multiply
// (pmull, pmull2): eight 128-bit lanes, then one, Barrett's reduction to
// 64 bits at the end. The arithmetic is that of qavcrc_x86.h, reflected:
// a lane's low half is its first 8 bytes.
#include "qavcrc.h"
#include "qavbytes.h"
#include "qavcrc_fold.h"

#if defined(QAV_ARM64)

#include <arm_neon.h>

#define QAV_PMULL_TARGET __attribute__((target("+crypto")))

namespace qav::engine::crc64nvme {
namespace {

using K = crcmath::Crc64NvmeKind;

QAV_PMULL_TARGET QAV_INLINE uint64x2_t load(const std::uint8_t* p) noexcept
{
    return vcombine_u64(vcreate_u64(load_le64(p)), vcreate_u64(load_le64(p + 8)));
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
    static constexpr crcmath::Fold F = crcmath::fold_of<K>(D);
    return pair(F);
}

// crcmath::Reduce64's steps, as qavcrc_x86.h's reduce64 takes them.
QAV_PMULL_TARGET QAV_INLINE std::uint64_t reduce(uint64x2_t v) noexcept
{
    static constexpr crcmath::Reduce64 R = crcmath::reduce64_of<K>();
    const uint64x2_t t = clmul(vgetq_lane_u64(v, 0), R.k127);
    const std::uint64_t wl = vgetq_lane_u64(t, 0) ^ vgetq_lane_u64(v, 1), wh = vgetq_lane_u64(t, 1);
    const std::uint64_t q = wl ^ vgetq_lane_u64(clmul(wl, R.mu), 0);
    return wh ^ vgetq_lane_u64(clmul(q, R.p), 1) ^ q;
}

}  // namespace

QAV_PMULL_TARGET void compress_pmull(std::uint64_t* state, const std::uint8_t* p, std::size_t n) noexcept
{
    if (n < 16) {
        compress_portable(state, p, n);
        return;
    }
    uint64x2_t x = veorq_u64(load(p), vcombine_u64(vcreate_u64(*state), vcreate_u64(0)));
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

}  // namespace qav::engine::crc64nvme

#endif
