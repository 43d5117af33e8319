// BLAKE2b, BLAKE2s (RFC 7693) and BLAKE3 in the table: their descriptions
// and rows, over the framing of qavblake2.h and the tree of qavblake3.h.
//
// Each allows any digest length a name asks for after a dash, in bits:
// BLAKE2b-256 (8 to 512), BLAKE2s-128 (8 to 256), BLAKE3-512 (any to
// 8192, its extendable output). Their HMAC is their own keyed mode: it
// is what their designers give in place of HMAC, one pass instead of two,
// and what b2sum's and b3sum's keyed modes, libsodium and Python's
// hashlib compute. A key longer than BLAKE2's (64 bytes for BLAKE2b, 32
// for BLAKE2s) is digested to that length first, and a BLAKE3 key of
// other than 32 bytes is digested to 32 bytes with BLAKE3, as HMAC
// digests a long key.
#pragma once

#include "qavtable.h"
#include "qavblake2.h"
#include "qavblake3.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qav {

namespace blake2_family {

template <class A>
void init(Stream& s, std::size_t length) noexcept
{
    s.length = length;
    blake2_init<typename A::Engine>(member_of<A>(s), length);
}

template <class A>
void keyed_init(Stream& s, const std::uint8_t* key, std::size_t n, std::size_t length) noexcept
{
    using E = typename A::Engine;
    std::uint8_t k[E::MAX_KEY];
    if (n > E::MAX_KEY) {
        blake2_digest<E>(key, n, k, E::MAX_KEY);
        key = k;
        n = E::MAX_KEY;
    }
    s.length = length;
    blake2_init<E>(member_of<A>(s), length, key, n);
}

template <class A>
void update(Stream& s, const std::uint8_t* p, std::size_t n) noexcept
{
    blake2_update<typename A::Engine>(member_of<A>(s), p, n);
}

template <class A>
void final(Stream& s, std::uint8_t* out) noexcept
{
    blake2_final<typename A::Engine>(member_of<A>(s), out);
}

template <class A>
void digest(const std::uint8_t* p, std::size_t n, std::size_t length, std::uint8_t* out) noexcept
{
    blake2_digest<typename A::Engine>(p, n, out, length);
}

template <class A>
void digest_text(const std::uint8_t* p, std::size_t n, char* text) noexcept
{
    std::uint8_t d[A::DIGEST];
    digest<A>(p, n, A::DIGEST, d);
    render(TextForm::hex, d, A::DIGEST, text);
}

// In a context: the digest length and the held-back count (8 bytes each),
// the state words (h, t, f), the held-back block then zeros; little-endian.
// Before the final block the counter t has counted whole blocks, none
// while no byte is held back, and the flags f are clear.
template <class A>
struct Layout {
    using E = typename A::Engine;
    using Word = typename E::Word;
    static constexpr std::size_t SIZE = 16 + sizeof(Word) * E::STATE_WORDS + E::BLOCK;
    static constexpr std::size_t DIGEST = A::DIGEST;
    template <class C, class S>
    static void fields(C& c, S& s) noexcept
    {
        auto& b = member_of<A>(s);
        c.number(b.digest, 8, 1, E::MAX_DIGEST);
        c.number(b.have, 8, 0, E::BLOCK);
        c.words(b.state, E::STATE_WORDS);
        c.tail(b.block, E::BLOCK, b.have);
    }
    static bool valid(const Stream& s) noexcept
    {
        const auto& b = member_of<A>(s);
        const bool counted_whole = b.state[8] % E::BLOCK == 0;
        const bool none_before = b.have > 0 || (b.state[8] == 0 && b.state[9] == 0);
        return counted_whole && none_before && b.state[10] == 0 && b.state[11] == 0;
    }
    static void derive(Stream& s) noexcept { s.length = member_of<A>(s).digest; }
};

template <class A>
constexpr Algorithm row() noexcept
{
    using E = typename A::Engine;
    static_assert(Layout<A>::SIZE <= MAX_STREAM);
    return {.names = A::NAMES,
            .id = A::ID,
            .block_size = E::BLOCK,
            .digest_size = A::DIGEST,
            .text_size = text_size(TextForm::hex, A::DIGEST),
            .form = TextForm::hex,
            .min_bits = 8,
            .max_bits = 8 * E::MAX_DIGEST,
            .step_bits = 8,
            .codec = &CODEC_OF<Layout<A>>,
            .init = init<A>,
            .update = update<A>,
            .final = final<A>,
            .digest_text = digest_text<A>,
            .digest = digest<A>,
            .hmac = true,
            .keyed_init = keyed_init<A>};
}

}  // namespace blake2_family

struct Blake2b {
    using Engine = engine::Blake2b;
    static constexpr Names NAMES{"BLAKE2b", {"BLAKE2b-512"}};
    static constexpr std::uint8_t ID = 18;
    using State = Blake2Stream<engine::Blake2b>;
    static constexpr std::size_t DIGEST = 64;
    static constexpr Algorithm row() noexcept { return blake2_family::row<Blake2b>(); }
};

struct Blake2s {
    using Engine = engine::Blake2s;
    static constexpr Names NAMES{"BLAKE2s", {"BLAKE2s-256"}};
    static constexpr std::uint8_t ID = 19;
    using State = Blake2Stream<engine::Blake2s>;
    static constexpr std::size_t DIGEST = 32;
    static constexpr Algorithm row() noexcept { return blake2_family::row<Blake2s>(); }
};

namespace blake3_family {

void init(Stream& s, std::size_t length) noexcept;
void keyed_init(Stream& s, const std::uint8_t* key, std::size_t n, std::size_t length) noexcept;
void update(Stream& s, const std::uint8_t* p, std::size_t n) noexcept;
void final(Stream& s, std::uint8_t* out) noexcept;
void digest(const std::uint8_t* p, std::size_t n, std::size_t length, std::uint8_t* out) noexcept;
void digest_text(const std::uint8_t* p, std::size_t n, char* text) noexcept;

// Whole subtrees of the tree, a segment each, on threads of their own.
extern const Split SPLIT;

// In a context: the output length (8 bytes), the key and the chunk's
// chaining value (8 words each), the chunk counter (8 bytes), the chunk's
// pending block then zeros, its length, the blocks done, the flags and
// the stack's depth (a byte each), the stack's entries then zeros.
struct Layout {
    static constexpr std::size_t SIZE = 8 + 64 + 8 + blake3::BLOCK + 4 + blake3::MAX_DEPTH * blake3::OUT_BYTES;
    static constexpr std::size_t DIGEST = 32;
    // Inputs stop short of 2^64 bytes: 2^54 chunks.
    static constexpr std::uint64_t MAX_CHUNKS = (std::uint64_t{1} << 54) - 1;
    template <class C, class S>
    static void fields(C& c, S& s) noexcept
    {
        auto& b = state_of<blake3::State>(s);
        c.number(s.length, 8, 1, MAX_DIGEST);
        c.words(b.key, 8);
        c.words(b.cv, 8);
        c.number(b.chunk_counter, 8, 0, MAX_CHUNKS);
        c.tail(b.block, blake3::BLOCK, b.block_len);
        c.number(b.block_len, 1, 0, blake3::BLOCK);
        c.number(b.blocks_done, 1, 0, engine::blake3::CHUNK_BLOCKS - 1);
        c.number(b.flags, 1, 0, 0xFF);
        c.number(b.stack_len, 1, 0, blake3::MAX_DEPTH);
        c.tail(&b.stack[0][0], sizeof b.stack, std::size_t{b.stack_len} * blake3::OUT_BYTES);
    }
    static bool valid(const Stream& s) noexcept;
};

}  // namespace blake3_family

struct Blake3 {
    static constexpr Names NAMES{"BLAKE3"};
    static constexpr std::uint8_t ID = 20;
    static constexpr std::size_t DIGEST = 32;
    static constexpr Algorithm row() noexcept
    {
        using namespace blake3_family;
        static_assert(Layout::SIZE <= MAX_STREAM);
        return {.names = NAMES,
                .id = ID,
                .block_size = blake3::BLOCK,
                .digest_size = DIGEST,
                .text_size = text_size(TextForm::hex, DIGEST),
                .form = TextForm::hex,
                .min_bits = 8,
                .max_bits = 8 * MAX_DIGEST,
                .step_bits = 8,
                .codec = &CODEC_OF<Layout>,
                .init = init,
                .update = update,
                .final = final,
                .digest_text = digest_text,
                .digest = digest,
                .hmac = true,
                .keyed_init = keyed_init,
                .lanes = nullptr,
                .split = &SPLIT};
    }
};

using BlakeDescriptions = DescriptionList<Blake2b, Blake2s, Blake3>;

}  // namespace qav
