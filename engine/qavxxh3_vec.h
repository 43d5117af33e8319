// XXH3's accumulate and scramble (xxHash 0.8) over vectors of 64-bit
// lanes, for the SSE2, AVX2, AVX-512 and NEON variants: Ops gives the vector
// type V of W bytes and its operations (the low 32 bits of each lane times the other's, a full
// 64-bit product); a stripe is 64 / W vectors, the accumulators as many.
#pragma once

#include "qavxxh.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qav::engine::xxh3 {
namespace {

template <class Ops>
struct Xxh3Vec {
    using V = typename Ops::V;
    static constexpr std::size_t W = sizeof(V), N = xxh::STRIPE / W;

    static QAV_INLINE void stripe(V* acc, const std::uint8_t* p, const std::uint8_t* secret) noexcept
    {
        for (std::size_t j = 0; j < N; ++j) {
            const V d = Ops::load(p + W * j);
            const V k = Ops::bxor(d, Ops::load(secret + W * j));
            acc[j] = Ops::add(acc[j], Ops::add(Ops::swap_pairs(d), Ops::mul32(k, Ops::template shr<32>(k))));
        }
    }

    static QAV_INLINE void scramble(V* acc) noexcept
    {
        const V prime = Ops::splat(xxh::P32_1);
        for (std::size_t j = 0; j < N; ++j) {
            V a = Ops::bxor(acc[j], Ops::template shr<47>(acc[j]));
            a = Ops::bxor(a, Ops::load(xxh::SECRET + xxh::SCRAMBLE_AT + W * j));
            // a * P32_1 modulo 2^64: the low and high halves times the 32-bit prime.
            acc[j] = Ops::add(Ops::mul32(a, prime), Ops::template shl<32>(Ops::mul32(Ops::template shr<32>(a), prime)));
        }
    }

    static QAV_INLINE void get(V* v, const std::uint64_t* acc) noexcept
    {
        for (std::size_t j = 0; j < N; ++j)
            v[j] = Ops::load(reinterpret_cast<const std::uint8_t*>(acc) + W * j);
    }
    static QAV_INLINE void put(std::uint64_t* acc, const V* v) noexcept
    {
        for (std::size_t j = 0; j < N; ++j)
            Ops::store(reinterpret_cast<std::uint8_t*>(acc) + W * j, v[j]);
    }

    static QAV_INLINE void blocks(std::uint64_t* acc, const std::uint8_t* p, std::size_t nblocks) noexcept
    {
        V v[N];
        get(v, acc);
        for (; nblocks > 0; --nblocks, p += xxh::BLOCK) {
            for (std::size_t s = 0; s < xxh::STRIPES_PER_BLOCK; ++s)
                stripe(v, p + xxh::STRIPE * s, xxh::SECRET + 8 * s);
            scramble(v);
        }
        put(acc, v);
    }

    static QAV_INLINE void end(std::uint64_t* acc, const std::uint8_t* end, std::size_t last) noexcept
    {
        V v[N];
        get(v, acc);
        const std::uint8_t* p = end - last;
        for (std::size_t s = 0; s < (last - 1) / xxh::STRIPE; ++s)
            stripe(v, p + xxh::STRIPE * s, xxh::SECRET + 8 * s);
        stripe(v, end - xxh::STRIPE, xxh::SECRET + xxh::LAST_STRIPE_AT);
        put(acc, v);
    }
};

}  // namespace
}  // namespace qav::engine::xxh3
