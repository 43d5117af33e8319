// Keccak-f[1600] (FIPS 202) on BMI1 and BMI2: chi's ~b & c is one andn
// and rho's rotations are rorx, which leave their source intact, so the
// rounds need no copies for either and no complemented lanes.
#include "qavkeccak.h"

#include "qavbytes.h"

#if defined(QAV_X86)

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("bmi,bmi2")
#endif

#include "qavkeccak_rounds.h"

namespace qav::engine::keccak {
namespace {

struct Bmi2Ops {
    using L = std::uint64_t;
    static QAV_INLINE L load(const std::uint8_t* p) noexcept
    {
        L v;
        std::memcpy(&v, p, 8);
        return v;
    }
    static QAV_INLINE L get(const std::uint64_t* s, std::size_t i) noexcept { return s[i]; }
    static QAV_INLINE void put(std::uint64_t* s, std::size_t i, L v) noexcept { s[i] = v; }
    using D = L;
    static QAV_INLINE L x2(L a, L b) noexcept { return a ^ b; }
    static QAV_INLINE L x3(L a, L b, L c) noexcept { return a ^ b ^ c; }
    static QAV_INLINE L chi(L a, L b, L c) noexcept { return a ^ (~b & c); }
    static QAV_INLINE L rax(L a, L b) noexcept { return a ^ std::rotl(b, 1); }
    template <int N>
    static QAV_INLINE L xrol(L a, L d) noexcept
    {
        return std::rotl(a ^ d, N);
    }
    static QAV_INLINE L iota(L a, std::uint64_t rc) noexcept { return a ^ rc; }
};

}  // namespace

void absorb_bmi2(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks, std::size_t rate) noexcept
{
    absorb_rate<Bmi2Ops>(state, blocks, nblocks, rate);
}

void permute_bmi2(std::uint64_t* state) noexcept { permute_state<Bmi2Ops>(state); }

}  // namespace qav::engine::keccak

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
