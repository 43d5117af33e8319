// Keccak-f[1600] (FIPS 202) on AVX-512VL: each lane in the low word of
// its own XMM register. AVX-512 has 32 of them, enough for the 25 lanes,
// theta's D and a row of chi; vpternlogq makes theta's three-way XORs and
// chi's a ^ (~b & c) one instruction each, and vprolq rotates without the
// two shifts and an OR of AVX2.
//
// D is made whole (C[x - 1] ^ rotl(C[x + 1], 1)) before it is applied:
// applying its two terms with one vpternlogq saves five instructions a
// round, but keeps ten values live instead of five, and the spills that
// follow measured slower.
#include "qavkeccak.h"

#include "qavbytes.h"

#if defined(QAV_X86)

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl")
#endif

#include "qavkeccak_rounds.h"

namespace qav::engine::keccak {
namespace {

struct Avx512Ops {
    using L = __m128i;
    static QAV_INLINE L load(const std::uint8_t* p) noexcept { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
    static QAV_INLINE L get(const std::uint64_t* s, std::size_t i) noexcept
    {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i));
    }
    static QAV_INLINE void put(std::uint64_t* s, std::size_t i, L v) noexcept
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(s + i), v);
    }
    static QAV_INLINE L x2(L a, L b) noexcept { return _mm_xor_si128(a, b); }
    // Truth tables over (a, b, c) = (0xF0, 0xCC, 0xAA).
    static QAV_INLINE L x3(L a, L b, L c) noexcept { return _mm_ternarylogic_epi64(a, b, c, 0x96); }
    static QAV_INLINE L chi(L a, L b, L c) noexcept { return _mm_ternarylogic_epi64(a, b, c, 0xD2); }
    using D = L;
    static QAV_INLINE L rax(L a, L b) noexcept { return _mm_xor_si128(a, _mm_rol_epi64(b, 1)); }
    template <int N>
    static QAV_INLINE L xrol(L a, L d) noexcept
    {
        if constexpr (N == 0)
            return _mm_xor_si128(a, d);
        else
            return _mm_rol_epi64(_mm_xor_si128(a, d), N);
    }
    static QAV_INLINE L iota(L a, std::uint64_t rc) noexcept
    {
        return _mm_xor_si128(a, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&rc)));
    }
};

}  // namespace

void absorb_avx512(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks, std::size_t rate) noexcept
{
    absorb_rate<Avx512Ops>(state, blocks, nblocks, rate);
}

void permute_avx512(std::uint64_t* state) noexcept { permute_state<Avx512Ops>(state); }

}  // namespace qav::engine::keccak

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
