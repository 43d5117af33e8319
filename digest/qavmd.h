// The Merkle-Damgard digests: one description each, and the one-shot
// digest, the stream, the context's layout and the table's row, all made
// from it. MD4, MD5 and SHA-1 are kept for compatibility and integrity
// checks; none of them is fit for security. RIPEMD-160 and SM3 are there
// for interoperability.
//
// A description says, once, everything the package needs of an algorithm
// beyond its engine (the concept MdDescription checks it):
//
//   struct X {
//       using Engine = engine::...;          // the block function and its framing
//       static constexpr Names NAMES;        // the package's name, then others accepted
//       static constexpr std::uint8_t ID;    // its tag in a context
//       static constexpr Engine::Word INIT[Engine::STATE_WORDS];
//       static constexpr std::size_t DIGEST; // bytes of digest (the state's first bytes)
//       static constexpr TextForm FORM;      // its default text
//       static constexpr bool HMAC;          // optional: false where it has no HMAC
//   };
//
// Adding an algorithm on an engine that exists is its description and one
// entry in Descriptions.
#pragma once

#include "qavframe.h"
#include "qavtext_simd.h"
#include "qavtable.h"
#include "engine/qavbytes.h"
#include "engine/qavengine.h"
#include "engine/qavrmdsm3.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qav {

extern const LaneDriver LANES_MD5, LANES_SHA1, LANES_SHA256, LANES_SHA224;

// RFC 1320 and RFC 1321, 3.3: the initial state words A, B, C, D.
inline constexpr std::uint32_t MD_INIT[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

struct Md5 {
    using Engine = engine::Md5;
    static constexpr Names NAMES{"MD5"};
    static constexpr std::uint8_t ID = 1;
    static constexpr const std::uint32_t (&INIT)[4] = MD_INIT;
    static constexpr std::size_t DIGEST = 16;
    static constexpr TextForm FORM = TextForm::hex;
    static constexpr const LaneDriver* LANES = &LANES_MD5;
};

struct Md4 {
    using Engine = engine::Md4;
    static constexpr Names NAMES{"MD4"};
    static constexpr std::uint8_t ID = 2;
    static constexpr const std::uint32_t (&INIT)[4] = MD_INIT;
    static constexpr std::size_t DIGEST = 16;
    static constexpr TextForm FORM = TextForm::hex;
};

struct Sha1 {
    using Engine = engine::Sha1;
    static constexpr Names NAMES{"SHA", {"SHA1", "SHA-1"}};
    static constexpr std::uint8_t ID = 3;
    // FIPS 180-1, 7: H0 to H4.
    static constexpr std::uint32_t INIT[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    static constexpr std::size_t DIGEST = 20;
    static constexpr TextForm FORM = TextForm::sha_groups;
    static constexpr const LaneDriver* LANES = &LANES_SHA1;
};

// FIPS 180-4, 5.3: the initial hash values of the SHA-2 family.
struct Sha256 {
    using Engine = engine::Sha256;
    static constexpr Names NAMES{"SHA256", {"SHA-256"}};
    static constexpr std::uint8_t ID = 4;
    static constexpr std::uint32_t INIT[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                              0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
    static constexpr std::size_t DIGEST = 32;
    static constexpr TextForm FORM = TextForm::hex;
    static constexpr const LaneDriver* LANES = &LANES_SHA256;
};

struct Sha512 {
    using Engine = engine::Sha512;
    static constexpr Names NAMES{"SHA512", {"SHA-512"}};
    static constexpr std::uint8_t ID = 5;
    static constexpr std::uint64_t INIT[8] = {0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B,
                                              0xA54FF53A5F1D36F1, 0x510E527FADE682D1, 0x9B05688C2B3E6C1F,
                                              0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179};
    static constexpr std::size_t DIGEST = 64;
    static constexpr TextForm FORM = TextForm::hex;
};

struct Sha224 {
    using Engine = engine::Sha256;
    static constexpr Names NAMES{"SHA224", {"SHA-224"}};
    static constexpr std::uint8_t ID = 6;
    static constexpr std::uint32_t INIT[8] = {0xC1059ED8, 0x367CD507, 0x3070DD17, 0xF70E5939,
                                              0xFFC00B31, 0x68581511, 0x64F98FA7, 0xBEFA4FA4};
    static constexpr std::size_t DIGEST = 28;
    static constexpr TextForm FORM = TextForm::hex;
    static constexpr const LaneDriver* LANES = &LANES_SHA224;
};

struct Sha384 {
    using Engine = engine::Sha512;
    static constexpr Names NAMES{"SHA384", {"SHA-384"}};
    static constexpr std::uint8_t ID = 7;
    static constexpr std::uint64_t INIT[8] = {0xCBBB9D5DC1059ED8, 0x629A292A367CD507, 0x9159015A3070DD17,
                                              0x152FECD8F70E5939, 0x67332667FFC00B31, 0x8EB44A8768581511,
                                              0xDB0C2E0D64F98FA7, 0x47B5481DBEFA4FA4};
    static constexpr std::size_t DIGEST = 48;
    static constexpr TextForm FORM = TextForm::hex;
};

// FIPS 180-4, 5.3.6: the SHA-512/t initial values, as its IV generation
// function gives them for t = 224 and t = 256.
struct Sha512_224 {
    using Engine = engine::Sha512;
    static constexpr Names NAMES{"SHA512/224", {"SHA-512/224"}};
    static constexpr std::uint8_t ID = 8;
    static constexpr std::uint64_t INIT[8] = {0x8C3D37C819544DA2, 0x73E1996689DCD4D6, 0x1DFAB7AE32FF9C82,
                                              0x679DD514582F9FCF, 0x0F6D2B697BD44DA8, 0x77E36F7304C48942,
                                              0x3F9D85A86A1D36C8, 0x1112E6AD91D692A1};
    static constexpr std::size_t DIGEST = 28;
    static constexpr TextForm FORM = TextForm::hex;
};

struct Sha512_256 {
    using Engine = engine::Sha512;
    static constexpr Names NAMES{"SHA512/256", {"SHA-512/256"}};
    static constexpr std::uint8_t ID = 9;
    static constexpr std::uint64_t INIT[8] = {0x22312194FC2BF72C, 0x9F555FA3C84C64C2, 0x2393B86B6F53B151,
                                              0x963877195940EABD, 0x96283EE2A88EFFE3, 0xBE5E1E2553863992,
                                              0x2B0199FC2C85B8AA, 0x0EB72DDC81C52CA2};
    static constexpr std::size_t DIGEST = 32;
    static constexpr TextForm FORM = TextForm::hex;
};

// RIPEMD-160 and SM3, for interoperability with systems that name them.
// RIPEMD-160's initial values are the paper's, h0 to h4 (MD4's and SHA-1's).
struct Ripemd160 {
    using Engine = engine::Ripemd160;
    static constexpr Names NAMES{"RIPEMD160", {"RMD160", "RIPEMD-160"}};
    static constexpr std::uint8_t ID = 10;
    static constexpr std::uint32_t INIT[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    static constexpr std::size_t DIGEST = 20;
    static constexpr TextForm FORM = TextForm::hex;
};

// GB/T 32905-2016 (draft-shen-sm3-hash, 4.1): the initial value IV.
struct Sm3 {
    using Engine = engine::Sm3;
    static constexpr Names NAMES{"SM3"};
    static constexpr std::uint8_t ID = 11;
    static constexpr std::uint32_t INIT[8] = {0x7380166F, 0x4914B2B9, 0x172442D7, 0xDA8A0600,
                                              0xA96F30BC, 0x163138AA, 0xE38DEE4D, 0xB0FB0E4E};
    static constexpr std::size_t DIGEST = 32;
    static constexpr TextForm FORM = TextForm::hex;
};

// The Merkle-Damgard algorithms, the default first; the table adds the
// other families' after them (qavalgorithms.cpp). A context names its algorithm
// by ID, so IDs are never reused.
using Descriptions =
    DescriptionList<Md5, Md4, Sha1, Sha256, Sha512, Sha224, Sha384, Sha512_224, Sha512_256, Ripemd160, Sm3>;

// The chaining state of a Merkle-Damgard digest, large enough for the largest.
union StateWords {
    std::uint32_t w32[16];
    std::uint64_t w64[8];
};

template <class Word>
inline Word* words_of(StateWords& s) noexcept
{
    if constexpr (sizeof(Word) == 4)
        return s.w32;
    else
        return s.w64;
}

template <class Word>
inline const Word* words_of(const StateWords& s) noexcept
{
    if constexpr (sizeof(Word) == 4)
        return s.w32;
    else
        return s.w64;
}

// A Merkle-Damgard digest in progress: the state, the bytes seen so far
// and those of them that do not yet fill a block.
struct MdStream {
    StateWords state;
    std::uint64_t count;
    alignas(16) std::uint8_t pending[MAX_BLOCK];
};

template <class A>
concept MdDescription = requires {
    typename A::Engine;
    { A::NAMES } -> std::convertible_to<Names>;
    { A::ID } -> std::convertible_to<std::uint8_t>;
    { A::DIGEST } -> std::convertible_to<std::size_t>;
    { A::FORM } -> std::convertible_to<TextForm>;
    { A::INIT[0] } -> std::convertible_to<typename A::Engine::Word>;
} && std::size(A::INIT) == A::Engine::STATE_WORDS && A::DIGEST > 0 &&
    A::DIGEST <= sizeof(typename A::Engine::Word) * A::Engine::STATE_WORDS;

// The digest: the state's words in the engine's byte order, cut to DIGEST bytes.
template <class A>
QAV_INLINE void store_digest(const typename A::Engine::Word* state, std::uint8_t* out) noexcept
{
    using E = typename A::Engine;
    using Word = typename E::Word;
    constexpr std::size_t W = sizeof(Word), FULL = A::DIGEST / W, REST = A::DIGEST % W;
    static_assert(A::DIGEST <= W * E::STATE_WORDS && A::DIGEST <= MAX_DIGEST);
    auto store = [](std::uint8_t* p, Word v) {
        if constexpr (E::ORDER == engine::Order::little)
            W == 4 ? store_le32(p, static_cast<std::uint32_t>(v)) : store_le64(p, v);
        else
            W == 4 ? store_be32(p, static_cast<std::uint32_t>(v)) : store_be64(p, v);
    };
    for (std::size_t i = 0; i < FULL; ++i)
        store(out + W * i, state[i]);
    if constexpr (REST > 0) {
        std::uint8_t last[W];
        store(last, state[FULL]);
        std::memcpy(out + W * FULL, last, REST);
    }
}

template <class A>
inline constexpr std::size_t TEXT_SIZE = text_size(A::FORM, A::DIGEST);

// The state after the n bytes at p, framed, from A's initial state.
template <class A, class Compress>
QAV_INLINE void compress_message(Compress compress, const std::uint8_t* p, std::size_t n,
                                 typename A::Engine::Word* state) noexcept
{
    for (std::size_t i = 0; i < A::Engine::STATE_WORDS; ++i)
        state[i] = A::INIT[i];
    frame<typename A::Engine>(p, n, [&](const std::uint8_t* b, std::size_t k) { compress(state, b, k); });
}

// The one-shot digest over a given compression: the engine's own, or, for
// the tests and benchmarks, one of its CPU variants.
template <class A, class Compress>
QAV_INLINE void digest_bytes_with(Compress compress, const std::uint8_t* p, std::size_t n, std::uint8_t* out) noexcept
{
    typename A::Engine::Word state[A::Engine::STATE_WORDS];
    compress_message<A>(compress, p, n, state);
    store_digest<A>(state, out);
}

template <class A>
QAV_INLINE void digest_bytes(const std::uint8_t* p, std::size_t n, std::uint8_t* out) noexcept
{
    digest_bytes_with<A>([](auto* state, const std::uint8_t* b, std::size_t k) { A::Engine::compress(state, b, k); },
                         p, n, out);
}

// The state after the n bytes at p, framed, from A's initial state, by
// the chosen compression.
template <class A>
QAV_INLINE void digest_state(const std::uint8_t* p, std::size_t n, typename A::Engine::Word* state) noexcept
{
    using E = typename A::Engine;
    compress_message<A>([](auto* w, const std::uint8_t* b, std::size_t k) { E::compress(w, b, k); }, p, n, state);
}

// The default text (TEXT_SIZE<A> characters) of that state.
template <class A>
QAV_INLINE void state_text(const typename A::Engine::Word* state, char* text) noexcept
{
#if defined(__SSE2__)
    // The text straight from the state words in vector registers: no store
    // of the digest's bytes between, which vector loads would wait for.
    using E = typename A::Engine;
    constexpr bool BIG = E::ORDER == engine::Order::big;
    // Where the chosen form has SSSE3, the text written out for this
    // algorithm's length and form.
    if constexpr (A::FORM == TextForm::hex) {
        if (words_text_chosen->needs & cpu::SSSE3)
            return hex::hex_of<typename E::Word, A::DIGEST, BIG>(state, text);
    } else if constexpr (A::FORM == TextForm::sha_groups) {
        if (words_text_chosen->needs & cpu::SSSE3)
            return hex::groups_of<typename E::Word, BIG>(state, E::STATE_WORDS, text);
    }
    words_text(A::FORM, BIG, state, E::STATE_WORDS, A::DIGEST, text);
#else
    std::uint8_t d[A::DIGEST];
    store_digest<A>(state, d);
    render(A::FORM, d, A::DIGEST, text);
#endif
}

// The default text of the n bytes at p.
template <class A>
void digest_text(const std::uint8_t* p, std::size_t n, char* text) noexcept
{
    typename A::Engine::Word state[A::Engine::STATE_WORDS];
    digest_state<A>(p, n, state);
    state_text<A>(state, text);
}

template <class A>
void stream_init(Stream& stream, std::size_t) noexcept
{
    MdStream& s = state_of<MdStream>(stream);
    stream.length = A::DIGEST;
    auto* w = words_of<typename A::Engine::Word>(s.state);
    for (std::size_t i = 0; i < A::Engine::STATE_WORDS; ++i)
        w[i] = A::INIT[i];
    s.count = 0;
    std::memset(s.pending, 0, sizeof s.pending);
}

template <class E>
void stream_update(Stream& stream, const std::uint8_t* p, std::size_t n) noexcept
{
    constexpr std::size_t B = E::BLOCK;
    if (n == 0)
        return;
    MdStream& s = state_of<MdStream>(stream);
    auto* w = words_of<typename E::Word>(s.state);
    const std::size_t have = static_cast<std::size_t>(s.count % B);
    s.count += n;
    if (have > 0) {
        const std::size_t take = n < B - have ? n : B - have;
        std::memcpy(s.pending + have, p, take);
        p += take;
        n -= take;
        if (have + take < B)
            return;
        E::compress(w, s.pending, 1);
    }
    const std::size_t whole = n / B;
    if (whole > 0)
        E::compress(w, p, whole);
    const std::size_t rest = n % B;
    std::memcpy(s.pending, p + whole * B, rest);
    std::memset(s.pending + rest, 0, B - rest);
}

template <class A>
void stream_final(Stream& stream, std::uint8_t* digest) noexcept
{
    using E = typename A::Engine;
    MdStream& s = state_of<MdStream>(stream);
    auto* w = words_of<typename E::Word>(s.state);
    finish<E>(s.pending, static_cast<std::size_t>(s.count % E::BLOCK), s.count,
              [&](const std::uint8_t* b, std::size_t k) { E::compress(w, b, k); });
    store_digest<A>(w, digest);
}

// A Merkle-Damgard stream in a context, every number little-endian: the
// count (8 bytes), the state words, the pending bytes (count mod B of
// them) then zeros to the block's end. The count says how many bytes are
// pending, so any count below the limit is a state the stream can reach.
template <class A>
struct MdLayout {
    using E = typename A::Engine;
    using Word = typename E::Word;
    static constexpr std::size_t SIZE = 8 + sizeof(Word) * E::STATE_WORDS + E::BLOCK;
    static constexpr std::size_t DIGEST = A::DIGEST;
    // Below 2^61 bytes, whose count of bits fills the framing's 64-bit length.
    static constexpr std::uint64_t MAX_COUNT = (std::uint64_t{1} << 61) - 1;

    template <class C, class S>
    static void fields(C& c, S& s) noexcept
    {
        auto& m = state_of<MdStream>(s);
        c.number(m.count, 8, 0, MAX_COUNT);
        c.words(words_of<Word>(m.state), E::STATE_WORDS);
        c.tail(m.pending, E::BLOCK, static_cast<std::size_t>(m.count % E::BLOCK));
    }
    static bool valid(const Stream&) noexcept { return true; }
};

template <class A>
void md_digest(const std::uint8_t* p, std::size_t n, std::size_t, std::uint8_t* out) noexcept
{
    digest_bytes<A>(p, n, out);
}

// Whether A has an HMAC: every digest here unless its description says
// HMAC = false.
template <class A>
constexpr bool has_hmac() noexcept
{
    if constexpr (requires { A::HMAC; })
        return A::HMAC;
    else
        return true;
}

// A's lane driver, where its description names one.
template <class A>
constexpr const LaneDriver* lanes_of() noexcept
{
    if constexpr (requires { A::LANES; })
        return A::LANES;
    else
        return nullptr;
}

template <MdDescription A>
constexpr Algorithm md_row_of() noexcept
{
    using E = typename A::Engine;
    static_assert(TEXT_SIZE<A> <= MAX_TEXT && sizeof(typename E::Word) * E::STATE_WORDS <= sizeof(StateWords));
    static_assert(FITS_STREAM<MdStream>);
    return {.names = A::NAMES,
            .id = A::ID,
            .block_size = E::BLOCK,
            .digest_size = A::DIGEST,
            .text_size = TEXT_SIZE<A>,
            .form = A::FORM,
            .min_bits = 0,
            .max_bits = 0,
            .step_bits = 0,
            .codec = &CODEC_OF<MdLayout<A>>,
            .init = stream_init<A>,
            .update = stream_update<E>,
            .final = stream_final<A>,
            .digest_text = digest_text<A>,
            .digest = md_digest<A>,
            .hmac = has_hmac<A>(),
            .keyed_init = nullptr,
            .lanes = lanes_of<A>()};
}

}  // namespace qav
