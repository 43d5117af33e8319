// The sponge of FIPS 202, section 4, on Keccak-f[1600]: SHA3-224,
// SHA3-256, SHA3-384, SHA3-512 (6.1) and SHAKE128, SHAKE256 (6.2).
//
// A message of n bytes is absorbed in whole blocks of RATE bytes straight
// from the caller's bytes; only the final block is assembled here: the
// last n mod RATE bytes, the domain byte (the suffix bits 01 of SHA-3 or
// 1111 of SHAKE, then pad10*1's first 1: 0x06 or 0x1F), zeros, and 0x80
// for pad10*1's last 1 in the block's last byte. Bytes are taken as
// FIPS 202, B.1 takes them: bit 0 of a byte is the first bit.
//
// The output is squeezed RATE bytes at a time, the permutation between
// them; SHA-3's digests fit in one block.
#pragma once

#include "engine/qavbytes.h"
#include "engine/qavengine.h"
#include "engine/qavkeccak.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qav {

// One SHA-3 or SHAKE function: its rate, its domain byte and its default
// output in bytes (SHAKE's are 256 and 512 bits here).
template <std::size_t Rate, std::uint8_t Domain, std::size_t Output>
struct Sponge {
    using Engine = engine::Keccak<Rate>;
    static constexpr std::size_t RATE = Rate;
    static constexpr std::uint8_t DOMAIN_BYTE = Domain;
    static constexpr std::size_t OUTPUT = Output;
};

inline constexpr std::uint8_t SHA3_DOMAIN = 0x06;   // M || 01, then pad10*1
inline constexpr std::uint8_t SHAKE_DOMAIN = 0x1F;  // M || 1111, then pad10*1

using Sha3_224Sponge = Sponge<144, SHA3_DOMAIN, 28>;
using Sha3_256Sponge = Sponge<136, SHA3_DOMAIN, 32>;
using Sha3_384Sponge = Sponge<104, SHA3_DOMAIN, 48>;
using Sha3_512Sponge = Sponge<72, SHA3_DOMAIN, 64>;
using Shake128Sponge = Sponge<168, SHAKE_DOMAIN, 32>;
using Shake256Sponge = Sponge<136, SHAKE_DOMAIN, 64>;

// The engine's forms as the sponge calls them: a variant's block seam and
// its bare permutation. Chosen<S>() is the one dispatch chose.
struct KeccakOps {
    engine::Compress<std::uint64_t> compress;
    engine::keccak::Permute permute;
};

template <class S>
inline KeccakOps chosen_ops() noexcept
{
    return {[](std::uint64_t* s, const std::uint8_t* b, std::size_t k) noexcept { S::Engine::compress(s, b, k); },
            [](std::uint64_t* s) noexcept { S::Engine::permute(s); }};
}

// Variant `index` of KECCAK_VARIANTS at S's rate, for the tests and the
// benchmarks.
template <class S>
inline KeccakOps variant_ops(std::size_t index) noexcept
{
    return {S::Engine::variants[index].compress, engine::keccak::KECCAK_VARIANTS[index].permute};
}

// The final block of a message whose last `rest` bytes (fewer than RATE)
// are at `tail`, XORed in and permuted.
template <class S>
QAV_INLINE void absorb_final(std::uint64_t* state, const std::uint8_t* tail, std::size_t rest,
                             engine::Compress<std::uint64_t> compress) noexcept
{
    std::uint8_t block[S::RATE] = {};
    if (rest > 0)
        std::memcpy(block, tail, rest);
    block[rest] = S::DOMAIN_BYTE;
    block[S::RATE - 1] |= 0x80;
    compress(state, block, 1);
}

// `len` bytes of output from a state that has absorbed its final block.
template <class S>
QAV_INLINE void squeeze(std::uint64_t* state, std::uint8_t* out, std::size_t len,
                        engine::keccak::Permute permute) noexcept
{
    for (;;) {
        const std::size_t take = len < S::RATE ? len : S::RATE;
        std::size_t i = 0;
        for (; i + 8 <= take; i += 8)
            store_le64(out + i, state[i / 8]);
        if (i < take) {
            std::uint8_t lane[8];
            store_le64(lane, state[i / 8]);
            std::memcpy(out + i, lane, take - i);
        }
        out += take;
        len -= take;
        if (len == 0)
            return;
        permute(state);
    }
}

// The digest of n bytes at p, `len` bytes of it, through the given forms.
template <class S>
inline void sponge_digest_with(KeccakOps ops, const std::uint8_t* p, std::size_t n, std::uint8_t* out,
                               std::size_t len) noexcept
{
    std::uint64_t state[engine::keccak::LANES] = {};
    const std::size_t whole = n / S::RATE;
    if (whole > 0)
        ops.compress(state, p, whole);
    absorb_final<S>(state, p + whole * S::RATE, n - whole * S::RATE, ops.compress);
    squeeze<S>(state, out, len, ops.permute);
}

// The digest through the forms dispatch chose; `len` bytes, S::OUTPUT by
// default (for SHA-3 its only length).
template <class S>
inline void sponge_digest(const std::uint8_t* p, std::size_t n, std::uint8_t* out,
                          std::size_t len = S::OUTPUT) noexcept
{
    sponge_digest_with<S>(chosen_ops<S>(), p, n, out, len);
}

// A message in pieces: the state, the bytes of a block not yet absorbed
// and how many there are. Plain data, so a context can hold and restore it.
template <class S>
struct SpongeStream {
    std::uint64_t state[engine::keccak::LANES];
    std::uint8_t pending[S::RATE];
    std::size_t count;  // bytes in pending, always fewer than RATE

    void init() noexcept
    {
        std::memset(state, 0, sizeof state);
        count = 0;
    }

    void update(const std::uint8_t* p, std::size_t n, engine::Compress<std::uint64_t> compress) noexcept
    {
        if (n == 0)
            return;
        if (count > 0) {
            const std::size_t take = n < S::RATE - count ? n : S::RATE - count;
            std::memcpy(pending + count, p, take);
            count += take;
            p += take;
            n -= take;
            if (count < S::RATE)
                return;
            compress(state, pending, 1);
            count = 0;
        }
        const std::size_t whole = n / S::RATE;
        if (whole > 0)
            compress(state, p, whole);
        p += whole * S::RATE;
        n -= whole * S::RATE;
        if (n > 0)
            std::memcpy(pending, p, n);
        count = n;
    }
    void update(const std::uint8_t* p, std::size_t n) noexcept { update(p, n, chosen_ops<S>().compress); }

    // The digest, `len` bytes; the stream is spent until the next init.
    void final(std::uint8_t* out, std::size_t len, KeccakOps ops) noexcept
    {
        absorb_final<S>(state, pending, count, ops.compress);
        squeeze<S>(state, out, len, ops.permute);
    }
    void final(std::uint8_t* out, std::size_t len = S::OUTPUT) noexcept { final(out, len, chosen_ops<S>()); }
};

}  // namespace qav
