// Keccak-f[1600] (FIPS 202) on the ARMv8.2 SHA-3 instructions: each lane
// in the low word of its own NEON register (there are 32, enough for the
// 25 lanes, theta's D and a row of chi). eor3 makes theta's column sums,
// rax1 its D, xar applies D and rho's rotation at once, and bcax is chi:
// three instructions of every five the portable rounds need are gone.
#include "qavkeccak.h"

#include "qavbytes.h"

#if defined(QAV_ARM64)

#include <arm_neon.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sha3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("arch=armv8.2-a+sha3")
#endif

#include "qavkeccak_rounds.h"

namespace qav::engine::keccak {
namespace {

struct ArmSha3Ops {
    using L = uint64x2_t;
    static QAV_INLINE L load(const std::uint8_t* p) noexcept
    {
        return vcombine_u64(vreinterpret_u64_u8(vld1_u8(p)), vdup_n_u64(0));
    }
    static QAV_INLINE L get(const std::uint64_t* s, std::size_t i) noexcept
    {
        return vcombine_u64(vld1_u64(s + i), vdup_n_u64(0));
    }
    static QAV_INLINE void put(std::uint64_t* s, std::size_t i, L v) noexcept { vst1_u64(s + i, vget_low_u64(v)); }
    using D = L;
    static QAV_INLINE L x2(L a, L b) noexcept { return veorq_u64(a, b); }
    static QAV_INLINE L x3(L a, L b, L c) noexcept { return veor3q_u64(a, b, c); }
    // bcax(a, b, c) is a ^ (b & ~c).
    static QAV_INLINE L chi(L a, L b, L c) noexcept { return vbcaxq_u64(a, c, b); }
    static QAV_INLINE L rax(L a, L b) noexcept { return vrax1q_u64(a, b); }
    // xar rotates right.
    template <int N>
    static QAV_INLINE L xrol(L a, L d) noexcept
    {
        return vxarq_u64(a, d, (64 - N) % 64);
    }
    static QAV_INLINE L iota(L a, std::uint64_t rc) noexcept { return veorq_u64(a, vdupq_n_u64(rc)); }
};

}  // namespace

void absorb_armsha3(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks, std::size_t rate) noexcept
{
    absorb_rate<ArmSha3Ops>(state, blocks, nblocks, rate);
}

void permute_armsha3(std::uint64_t* state) noexcept { permute_state<ArmSha3Ops>(state); }

}  // namespace qav::engine::keccak

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
