// Keccak-f[1600], FIPS 202: the portable permutation, its block seam and
// the choice of CPU form.
#include "qavkeccak.h"

#include "qavbytes.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "qavkeccak_rounds.h"

namespace qav::engine::keccak {
namespace {

// Plain 64-bit words; lanes are little-endian in the byte string.
struct PortableOps {
    using L = std::uint64_t;
    static QAV_INLINE L load(const std::uint8_t* p) noexcept
    {
        L v;
        std::memcpy(&v, p, 8);
        if constexpr (std::endian::native == std::endian::big)
            v = __builtin_bswap64(v);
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

void absorb_portable(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks, std::size_t rate) noexcept
{
    absorb_rate<PortableOps>(state, blocks, nblocks, rate);
}

void permute_portable(std::uint64_t* state) noexcept { permute_state<PortableOps>(state); }

constinit Dispatch<Permutation> chosen{KECCAK_VARIANTS, true};

}  // namespace qav::engine::keccak
