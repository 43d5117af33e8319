// SHA-3 and SHAKE (FIPS 202) in the table: their descriptions and the
// sponge family's row functions, over the sponge of qavsponge.h.
//
// A description names its sponge, its stream member and the rest of its
// row; SHAKE's allow any output length a name asks for ("SHAKE128-512").
// SHA-3's HMAC pads its key to the rate, as FIPS 202's block size.
#pragma once

#include "qavtable.h"
#include "qavsponge.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qav {

namespace sponge_family {

template <class A>
void init(Stream& s, std::size_t length) noexcept
{
    s.length = length;
    member_of<A>(s).init();
    std::memset(member_of<A>(s).pending, 0, sizeof member_of<A>(s).pending);
}

template <class A>
void update(Stream& s, const std::uint8_t* p, std::size_t n) noexcept
{
    member_of<A>(s).update(p, n);
}

template <class A>
void final(Stream& s, std::uint8_t* out) noexcept
{
    member_of<A>(s).final(out, s.length);
}

template <class A>
void digest(const std::uint8_t* p, std::size_t n, std::size_t length, std::uint8_t* out) noexcept
{
    sponge_digest<typename A::Sponge>(p, n, out, length);
}

template <class A>
void digest_text(const std::uint8_t* p, std::size_t n, char* text) noexcept
{
    std::uint8_t d[A::DIGEST];
    sponge_digest<typename A::Sponge>(p, n, d, A::DIGEST);
    render(TextForm::hex, d, A::DIGEST, text);
}

// In a context: the output length and the pending count (8 bytes each),
// the 25 lanes, the rate's pending bytes then zeros; little-endian. A
// SHA-3 digest has its one length, SHAKE any that a name may ask for.
template <class A>
struct Layout {
    static constexpr std::size_t SIZE = 16 + 8 * engine::keccak::LANES + A::Sponge::RATE;
    static constexpr std::size_t DIGEST = A::DIGEST;
    static constexpr std::size_t MIN_LENGTH = A::MAX_BITS == 0 ? A::DIGEST : 1;
    static constexpr std::size_t MAX_LENGTH = A::MAX_BITS == 0 ? A::DIGEST : A::MAX_BITS / 8;
    template <class C, class S>
    static void fields(C& c, S& s) noexcept
    {
        auto& k = member_of<A>(s);
        c.number(s.length, 8, MIN_LENGTH, MAX_LENGTH);
        c.number(k.count, 8, 0, A::Sponge::RATE - 1);
        c.words(k.state, engine::keccak::LANES);
        c.tail(k.pending, A::Sponge::RATE, k.count);
    }
    static bool valid(const Stream&) noexcept { return true; }
};

// The row of a sponge description.
template <class A>
constexpr Algorithm row() noexcept
{
    static_assert(Layout<A>::SIZE <= MAX_STREAM && A::DIGEST <= MAX_DIGEST && A::MAX_BITS <= 8 * MAX_DIGEST);
    return {.names = A::NAMES,
            .id = A::ID,
            .block_size = A::Sponge::RATE,
            .digest_size = A::DIGEST,
            .text_size = text_size(TextForm::hex, A::DIGEST),
            .form = TextForm::hex,
            .min_bits = A::MAX_BITS != 0 ? 8u : 0u,
            .max_bits = A::MAX_BITS,
            .step_bits = 8,
            .codec = &CODEC_OF<Layout<A>>,
            .init = init<A>,
            .update = update<A>,
            .final = final<A>,
            .digest_text = digest_text<A>,
            .digest = digest<A>,
            .hmac = A::HMAC,
            .keyed_init = nullptr};
}

}  // namespace sponge_family

// A sponge function's description: its sponge, context tag, the longest output a name may ask for (0: its own only) and
// whether it has an HMAC; the description adds its names.
template <class Self, class S, std::uint8_t Id, std::size_t MaxBits, bool Hmac>
struct SpongeDescription {
    using Sponge = S;
    using State = SpongeStream<S>;
    static constexpr std::uint8_t ID = Id;
    static constexpr std::size_t DIGEST = S::OUTPUT, MAX_BITS = MaxBits;
    static constexpr bool HMAC = Hmac;
    static constexpr Algorithm row() noexcept { return sponge_family::row<Self>(); }
};

struct Sha3_224 : SpongeDescription<Sha3_224, Sha3_224Sponge, 12, 0, true> {
    static constexpr Names NAMES{"SHA3-224", {"SHA3_224"}};
};
struct Sha3_256 : SpongeDescription<Sha3_256, Sha3_256Sponge, 13, 0, true> {
    static constexpr Names NAMES{"SHA3-256", {"SHA3_256"}};
};
struct Sha3_384 : SpongeDescription<Sha3_384, Sha3_384Sponge, 14, 0, true> {
    static constexpr Names NAMES{"SHA3-384", {"SHA3_384"}};
};
struct Sha3_512 : SpongeDescription<Sha3_512, Sha3_512Sponge, 15, 0, true> {
    static constexpr Names NAMES{"SHA3-512", {"SHA3_512"}};
};
// SHAKE's default outputs are 256 and 512 bits, as cksum and OpenSSL give
// them; it has no HMAC.
struct Shake128 : SpongeDescription<Shake128, Shake128Sponge, 16, 8 * MAX_DIGEST, false> {
    static constexpr Names NAMES{"SHAKE128"};
};
struct Shake256 : SpongeDescription<Shake256, Shake256Sponge, 17, 8 * MAX_DIGEST, false> {
    static constexpr Names NAMES{"SHAKE256"};
};

using SpongeDescriptions = DescriptionList<Sha3_224, Sha3_256, Sha3_384, Sha3_512, Shake128, Shake256>;

}  // namespace qav
