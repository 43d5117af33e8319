// BLAKE2b and BLAKE2s framing, RFC 7693, sequential mode: the parameter
// block, the keyed first block, the one-shot digest of any length and the
// stream. E is engine::Blake2b or engine::Blake2s.
//
// The last block is final even when full, so it is held back: whole
// blocks go to the engine straight from the caller's bytes, all but the
// one that ends the message, and only that one is copied out and padded
// with zeros.
#pragma once

#include "engine/qavblake2.h"
#include "engine/qavbytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qav {

// Whether the lengths are ones E takes: a digest of 1 to MAX_DIGEST bytes,
// a key of 0 to MAX_KEY.
template <class E>
inline constexpr bool blake2_lengths_ok(std::size_t digest, std::size_t keylen) noexcept
{
    return digest >= 1 && digest <= E::MAX_DIGEST && keylen <= E::MAX_KEY;
}

// RFC 7693, 2.5 and 3.3: h is the IV with the parameter block's first word
// folded in: digest length, key length, fanout 1 and depth 1; the rest of
// the block (leaf length, node offset and depth, inner length, salt,
// personalization) is zero in sequential mode. The counter and flags start
// at zero.
template <class E>
QAV_INLINE void blake2_start(typename E::Word* state, std::size_t digest, std::size_t keylen) noexcept
{
    using Word = typename E::Word;
    for (int i = 0; i < 8; ++i)
        state[i] = E::Fns::IV[i];
    state[0] ^= static_cast<Word>(0x01010000u | keylen << 8 | digest);
    for (int i = 8; i < 12; ++i)
        state[i] = 0;
}

// The first `digest` bytes of h, little-endian.
template <class E>
QAV_INLINE void blake2_output(const typename E::Word* state, std::size_t digest, std::uint8_t* out) noexcept
{
    constexpr std::size_t W = sizeof(typename E::Word);
    std::uint8_t all[8 * W];
    for (int i = 0; i < 8; ++i) {
        if constexpr (W == 8)
            store_le64(all + W * i, state[i]);
        else
            store_le32(all + W * i, state[i]);
    }
    std::memcpy(out, all, digest);
}

// A message in progress: the state, the held-back block and how many of
// its bytes are filled (0 to BLOCK), and the digest length.
template <class E>
struct Blake2Stream {
    typename E::Word state[E::STATE_WORDS];
    alignas(16) std::uint8_t block[E::BLOCK];
    std::uint32_t have;
    std::uint32_t digest;
};

// Starts a digest of `digest` bytes with the key's `keylen` bytes (none
// for an unkeyed digest). A key is the first block, padded with zeros:
// it is held back like any other, so a key alone makes the final block.
// False, with nothing started, for lengths E does not take.
template <class E>
bool blake2_init(Blake2Stream<E>& s, std::size_t digest, const std::uint8_t* key = nullptr,
                 std::size_t keylen = 0) noexcept
{
    if (!blake2_lengths_ok<E>(digest, keylen))
        return false;
    blake2_start<E>(s.state, digest, keylen);
    s.digest = static_cast<std::uint32_t>(digest);
    std::memset(s.block, 0, E::BLOCK);
    s.have = 0;
    if (keylen > 0) {
        std::memcpy(s.block, key, keylen);
        s.have = E::BLOCK;
    }
    return true;
}

// Blocks go to compress(state, blocks, n): E's own, or one of its variants.
template <class E, class C>
QAV_INLINE void blake2_update_with(C&& compress, Blake2Stream<E>& s, const std::uint8_t* p, std::size_t n) noexcept
{
    constexpr std::size_t B = E::BLOCK;
    if (n == 0)
        return;
    if (s.have > 0) {
        const std::size_t take = n < B - s.have ? n : B - s.have;
        std::memcpy(s.block + s.have, p, take);
        s.have += static_cast<std::uint32_t>(take);
        p += take;
        n -= take;
        if (n == 0)
            return;
        // More follows, so the full block is not the last.
        compress(s.state, s.block, 1);
        s.have = 0;
    }
    if (n > B) {
        const std::size_t whole = (n - 1) / B;
        compress(s.state, p, whole);
        p += whole * B;
        n -= whole * B;
    }
    std::memcpy(s.block, p, n);
    s.have = static_cast<std::uint32_t>(n);
}

// Ends the digest and writes its `digest` bytes: h, little-endian, cut.
// The stream is spent.
template <class E, class C>
QAV_INLINE void blake2_final_with(C&& compress, Blake2Stream<E>& s, std::uint8_t* out) noexcept
{
    std::memset(s.block + s.have, 0, E::BLOCK - s.have);
    engine::final_block<E>(s.state, s.block, s.have, compress);
    blake2_output<E>(s.state, s.digest, out);
}

template <class E>
void blake2_update(Blake2Stream<E>& s, const std::uint8_t* p, std::size_t n) noexcept
{
    blake2_update_with(E::compress, s, p, n);
}

template <class E>
void blake2_final(Blake2Stream<E>& s, std::uint8_t* out) noexcept
{
    blake2_final_with(E::compress, s, out);
}

// The one-shot digest of the n bytes at p, `digest` bytes of it at out,
// keyed with `keylen` bytes at key (none for an unkeyed digest); the
// lengths must satisfy blake2_lengths_ok. The held-back last block is
// copied out before the whole blocks run, as the Merkle-Damgard framing
// does, so the engine's loads of it find it in the cache.
template <class E, class C>
QAV_INLINE void blake2_digest_with(C&& compress, const std::uint8_t* p, std::size_t n, std::uint8_t* out,
                                   std::size_t digest, const std::uint8_t* key = nullptr,
                                   std::size_t keylen = 0) noexcept
{
    constexpr std::size_t B = E::BLOCK;
    typename E::Word state[E::STATE_WORDS];
    blake2_start<E>(state, digest, keylen);
    alignas(16) std::uint8_t last[B];
    std::memset(last, 0, B);
    if (keylen > 0) {
        std::memcpy(last, key, keylen);
        if (n == 0) {
            engine::final_block<E>(state, last, B, compress);
            blake2_output<E>(state, digest, out);
            return;
        }
        compress(state, last, 1);
        std::memset(last, 0, B);
    }
    // All blocks but the last, which holds 1 to B bytes (none for n = 0).
    const std::size_t whole = n == 0 ? 0 : (n - 1) / B;
    const std::size_t rest = n - whole * B;
    if (rest > 0)
        std::memcpy(last, p + whole * B, rest);
    if (whole > 0)
        compress(state, p, whole);
    engine::final_block<E>(state, last, rest, compress);
    blake2_output<E>(state, digest, out);
}

template <class E>
void blake2_digest(const std::uint8_t* p, std::size_t n, std::uint8_t* out, std::size_t digest,
                   const std::uint8_t* key = nullptr, std::size_t keylen = 0) noexcept
{
    blake2_digest_with<E>(E::compress, p, n, out, digest, key, keylen);
}

}  // namespace qav
