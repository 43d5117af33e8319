// xxHash 0.8 in the table (XXH32, XXH64, XXH3-64 and XXH3-128, seed 0, as
// the xxHash repository's doc/xxhash_spec.md defines them), over the
// engines of engine/qavxxh.h. They are no digests: fast checks of
// integrity, as rsync, zstd and xxhsum use them, with no HMAC. Their
// digest bytes are the canonical form, big-endian (XXH3-128: the high 64
// bits first), and their texts its hex, as xxhsum prints them.
#pragma once

#include "qavtable.h"
#include "engine/qavxxh.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qav {

// XXH32 and XXH64 in progress: the lanes, the byte count and the bytes of
// the stripe not yet whole (count % stripe of them).
template <class E>
struct XxhLanesStream {
    typename E::Word acc[4];
    std::uint64_t total;
    std::uint8_t buf[E::BLOCK];
};

// XXH3 in progress: the accumulators, the byte count, and in buf the
// block not yet taken (1 to 1024 bytes once there is input: a block is
// taken only when more input follows it, for the end reads the last one)
// after the 64 bytes that came before it, which the end's last stripe may
// reach back into.
struct Xxh3Stream {
    std::uint64_t acc[8];
    std::uint64_t total;
    std::uint8_t buf[engine::xxh::STRIPE + engine::xxh::BLOCK];
};

namespace xxh_family {

namespace x = engine::xxh;

// The bytes of the block not yet taken after `total` bytes.
constexpr std::size_t xxh3_fill(std::uint64_t total) noexcept
{
    return total == 0 ? 0 : static_cast<std::size_t>(total - x::BLOCK * ((total - 1) / x::BLOCK));
}

// The lane streams.
template <class A>
void lanes_init(Stream& s, std::size_t length) noexcept
{
    s.length = length;
    auto& k = member_of<A>(s);
    std::memcpy(k.acc, A::INIT, sizeof k.acc);
    k.total = 0;
    std::memset(k.buf, 0, sizeof k.buf);
}

template <class A>
void lanes_update(Stream& s, const std::uint8_t* p, std::size_t n) noexcept
{
    using E = typename A::Engine;
    if (n == 0)
        return;
    auto& k = member_of<A>(s);
    const std::size_t fill = static_cast<std::size_t>(k.total % E::BLOCK);
    k.total += n;
    if (fill != 0) {
        const std::size_t take = n < E::BLOCK - fill ? n : E::BLOCK - fill;
        std::memcpy(k.buf + fill, p, take);
        p += take, n -= take;
        if (fill + take < E::BLOCK)
            return;
        E::compress(k.acc, k.buf, 1);
    }
    const std::size_t whole = n / E::BLOCK;
    E::compress(k.acc, p, whole);
    p += whole * E::BLOCK, n -= whole * E::BLOCK;
    if (n != 0)
        std::memcpy(k.buf, p, n);
}

template <class A>
void lanes_final(Stream& s, std::uint8_t* out) noexcept
{
    const auto& k = member_of<A>(s);
    A::put(A::finish(k.acc, k.total, k.buf), out);
}

template <class A>
void lanes_digest(const std::uint8_t* p, std::size_t n, std::size_t, std::uint8_t* out) noexcept
{
    using E = typename A::Engine;
    typename E::Word acc[4];
    std::memcpy(acc, A::INIT, sizeof acc);
    E::compress(acc, p, n / E::BLOCK);
    A::put(A::finish(acc, n, p + n / E::BLOCK * E::BLOCK), out);
}

// In a context: the byte count (8 bytes), the four lanes, the stripe's
// bytes so far then zeros; little-endian. Before a whole stripe the lanes
// are their initial values.
template <class A>
struct LanesLayout {
    using E = typename A::Engine;
    static constexpr std::size_t SIZE = 8 + 4 * sizeof(typename E::Word) + E::BLOCK;
    static constexpr std::size_t DIGEST = A::DIGEST;
    template <class C, class S>
    static void fields(C& c, S& s) noexcept
    {
        auto& k = member_of<A>(s);
        c.number(k.total, 8, 0, ~std::uint64_t{0});
        c.words(k.acc, 4);
        c.tail(k.buf, E::BLOCK, static_cast<std::size_t>(k.total % E::BLOCK));
    }
    static bool valid(const Stream& s) noexcept
    {
        const auto& k = member_of<A>(s);
        return k.total >= E::BLOCK || std::memcmp(k.acc, A::INIT, sizeof k.acc) == 0;
    }
};

// XXH3's streams, both lengths.
template <class A>
void xxh3_init(Stream& s, std::size_t length) noexcept
{
    s.length = length;
    auto& k = state_of<Xxh3Stream>(s);
    std::memcpy(k.acc, x::XXH3_INIT, sizeof k.acc);
    k.total = 0;
    std::memset(k.buf, 0, sizeof k.buf);
}

inline void xxh3_update(Stream& s, const std::uint8_t* p, std::size_t n) noexcept
{
    using E = engine::Xxh3;
    if (n == 0)
        return;
    auto& k = state_of<Xxh3Stream>(s);
    std::uint8_t* const block = k.buf + x::STRIPE;
    std::size_t fill = xxh3_fill(k.total);
    k.total += n;
    if (fill == x::BLOCK) {  // more follows it now
        E::compress(k.acc, block, 1);
        std::memcpy(k.buf, block + x::BLOCK - x::STRIPE, x::STRIPE);
        fill = 0;
    }
    if (fill != 0) {
        const std::size_t take = n < x::BLOCK - fill ? n : x::BLOCK - fill;
        std::memcpy(block + fill, p, take);
        p += take, n -= take;
        if (n == 0)
            return;
        E::compress(k.acc, block, 1);
        std::memcpy(k.buf, block + x::BLOCK - x::STRIPE, x::STRIPE);
    }
    if (n > x::BLOCK) {
        const std::size_t whole = (n - 1) / x::BLOCK;
        E::compress(k.acc, p, whole);
        p += whole * x::BLOCK, n -= whole * x::BLOCK;
        std::memcpy(k.buf, p - x::STRIPE, x::STRIPE);
    }
    std::memcpy(block, p, n);
}

// The accumulators of a long input (more than 240 bytes) of n bytes at p.
inline void xxh3_long(const std::uint8_t* p, std::size_t n, std::uint64_t* acc) noexcept
{
    std::memcpy(acc, x::XXH3_INIT, sizeof x::XXH3_INIT);
    const std::size_t whole = (n - 1) / x::BLOCK;
    if (whole != 0)
        engine::Xxh3::compress(acc, p, whole);
    engine::Xxh3::end(acc, p + n, n - whole * x::BLOCK);
}

// A stream's accumulators at its end; false where its input is short
// (240 bytes or fewer, all in its block).
inline bool xxh3_end(const Xxh3Stream& k, std::uint64_t* acc) noexcept
{
    if (k.total <= x::MIDSIZE_MAX)
        return false;
    std::memcpy(acc, k.acc, sizeof k.acc);
    const std::size_t fill = xxh3_fill(k.total);
    engine::Xxh3::end(acc, k.buf + x::STRIPE + fill, fill);
    return true;
}

inline void put64(std::uint64_t h, std::uint8_t* out) noexcept { store_be64(out, h); }
inline void put128(x::U128 h, std::uint8_t* out) noexcept
{
    store_be64(out, h.hi);
    store_be64(out + 8, h.lo);
}

// The long inputs out of line, so that a short one's call sets up no frame
// for them.
[[gnu::noinline]] inline std::uint64_t xxh3_64_long(const std::uint8_t* p, std::size_t n) noexcept
{
    alignas(64) std::uint64_t acc[8];
    xxh3_long(p, n, acc);
    return x::xxh3_64_merge(acc, n);
}
[[gnu::noinline]] inline x::U128 xxh3_128_long(const std::uint8_t* p, std::size_t n) noexcept
{
    alignas(64) std::uint64_t acc[8];
    xxh3_long(p, n, acc);
    return x::xxh3_128_merge(acc, n);
}

QAV_INLINE std::uint64_t xxh3_64_of(const std::uint8_t* p, std::size_t n) noexcept
{
    return n <= x::MIDSIZE_MAX ? x::xxh3_64_short(p, n) : xxh3_64_long(p, n);
}

QAV_INLINE x::U128 xxh3_128_of(const std::uint8_t* p, std::size_t n) noexcept
{
    return n <= x::MIDSIZE_MAX ? x::xxh3_128_short(p, n) : xxh3_128_long(p, n);
}

template <bool Wide>
void xxh3_final(Stream& s, std::uint8_t* out) noexcept
{
    const auto& k = state_of<Xxh3Stream>(s);
    alignas(64) std::uint64_t acc[8];
    const bool long_input = xxh3_end(k, acc);
    const std::uint8_t* block = k.buf + x::STRIPE;
    const auto n = static_cast<std::size_t>(k.total);
    if constexpr (Wide)
        put128(long_input ? x::xxh3_128_merge(acc, k.total) : x::xxh3_128_short(block, n), out);
    else
        put64(long_input ? x::xxh3_64_merge(acc, k.total) : x::xxh3_64_short(block, n), out);
}

// Past 128 bytes, out of line: the shorter inputs then run with no frame.
template <bool Wide>
[[gnu::noinline]] void xxh3_digest_more(const std::uint8_t* p, std::size_t n, std::uint8_t* out) noexcept
{
    if constexpr (Wide)
        put128(n <= x::MIDSIZE_MAX ? x::xxh3_128_mid(p, n) : xxh3_128_long(p, n), out);
    else
        put64(n <= x::MIDSIZE_MAX ? x::xxh3_64_mid(p, n) : xxh3_64_long(p, n), out);
}

// To 16 bytes, out of line too: what is left inline, 17 to 128 bytes, then
// needs no register saved.
template <bool Wide>
[[gnu::noinline]] void xxh3_digest_tiny(const std::uint8_t* p, std::size_t n, std::uint8_t* out) noexcept
{
    if constexpr (Wide)
        put128(x::xxh3_128_short(p, n), out);
    else
        put64(x::xxh3_64_short(p, n), out);
}

template <bool Wide>
void xxh3_digest(const std::uint8_t* p, std::size_t n, std::size_t, std::uint8_t* out) noexcept
{
    if (n > 128)
        return xxh3_digest_more<Wide>(p, n, out);
    if (n <= 16)
        return xxh3_digest_tiny<Wide>(p, n, out);
    if constexpr (Wide)
        put128(x::xxh3_128_short(p, n), out);
    else
        put64(x::xxh3_64_short(p, n), out);
}

// In a context: the byte count (8 bytes), the eight accumulators, the 64
// bytes before the block not yet taken (zeros until a block is taken),
// then that block's bytes and zeros; little-endian. Until a block is
// taken the accumulators are their initial values.
template <class A>
struct Xxh3Layout {
    static constexpr std::size_t SIZE = 8 + 8 * 8 + x::STRIPE + x::BLOCK;
    static constexpr std::size_t DIGEST = A::DIGEST;
    template <class C, class S>
    static void fields(C& c, S& s) noexcept
    {
        auto& k = state_of<Xxh3Stream>(s);
        c.number(k.total, 8, 0, ~std::uint64_t{0});
        c.words(k.acc, 8);
        c.tail(k.buf, x::STRIPE, k.total > x::BLOCK ? x::STRIPE : 0);
        c.tail(k.buf + x::STRIPE, x::BLOCK, xxh3_fill(k.total));
    }
    static bool valid(const Stream& s) noexcept
    {
        const auto& k = state_of<Xxh3Stream>(s);
        return k.total > x::BLOCK || std::memcmp(k.acc, x::XXH3_INIT, sizeof k.acc) == 0;
    }
};

template <class A, void (*Digest)(const std::uint8_t*, std::size_t, std::size_t, std::uint8_t*) noexcept>
void digest_text(const std::uint8_t* p, std::size_t n, char* text) noexcept
{
    std::uint8_t d[A::DIGEST];
    Digest(p, n, A::DIGEST, d);
    render(TextForm::hex, d, A::DIGEST, text);
}

template <class A, class L>
constexpr Algorithm row_with(void (*init)(Stream&, std::size_t) noexcept,
                             void (*update)(Stream&, const std::uint8_t*, std::size_t) noexcept,
                             void (*final)(Stream&, std::uint8_t*) noexcept,
                             void (*digest)(const std::uint8_t*, std::size_t, std::size_t, std::uint8_t*) noexcept,
                             void (*text)(const std::uint8_t*, std::size_t, char*) noexcept) noexcept
{
    static_assert(L::SIZE <= MAX_STREAM && FITS_STREAM<typename A::State>);
    return {.names = A::NAMES,
            .id = A::ID,
            .block_size = A::STRIPE,
            .digest_size = A::DIGEST,
            .text_size = text_size(TextForm::hex, A::DIGEST),
            .form = TextForm::hex,
            .min_bits = 0,
            .max_bits = 0,
            .step_bits = 0,
            .codec = &CODEC_OF<L>,
            .init = init,
            .update = update,
            .final = final,
            .digest_text = text,
            .digest = digest,
            .hmac = false,
            .keyed_init = nullptr,
            .lanes = nullptr,
            .split = nullptr,
            .outruns_reads = true};
}

}  // namespace xxh_family

// XXH32 and XXH64: the engine, its lanes' start, the end and the canonical bytes.
template <class Self, class E, std::uint8_t Id>
struct XxhLanesDescription {
    using Engine = E;
    using State = XxhLanesStream<E>;
    static constexpr std::uint8_t ID = Id;
    static constexpr std::size_t DIGEST = sizeof(typename E::Word), STRIPE = E::BLOCK;
    static constexpr Algorithm row() noexcept
    {
        namespace f = xxh_family;
        return f::row_with<Self, f::LanesLayout<Self>>(f::lanes_init<Self>, f::lanes_update<Self>,
                                                      f::lanes_final<Self>, f::lanes_digest<Self>,
                                                      f::digest_text<Self, f::lanes_digest<Self>>);
    }
};

struct Xxh32 : XxhLanesDescription<Xxh32, engine::Xxh32, 27> {
    static constexpr Names NAMES{"XXH32"};
    static constexpr const std::uint32_t (&INIT)[4] = engine::xxh::XXH32_INIT;
    static std::uint32_t finish(const std::uint32_t* acc, std::uint64_t total, const std::uint8_t* tail) noexcept
    {
        return engine::xxh::xxh32_final(acc, total, tail);
    }
    static void put(std::uint32_t h, std::uint8_t* out) noexcept { store_be32(out, h); }
};

struct Xxh64 : XxhLanesDescription<Xxh64, engine::Xxh64, 28> {
    static constexpr Names NAMES{"XXH64"};
    static constexpr const std::uint64_t (&INIT)[4] = engine::xxh::XXH64_INIT;
    static std::uint64_t finish(const std::uint64_t* acc, std::uint64_t total, const std::uint8_t* tail) noexcept
    {
        return engine::xxh::xxh64_final(acc, total, tail);
    }
    static void put(std::uint64_t h, std::uint8_t* out) noexcept { store_be64(out, h); }
};

// XXH3's two lengths share the stream; they differ in the end.
template <class Self, bool Wide, std::uint8_t Id>
struct Xxh3Description {
    using State = Xxh3Stream;
    static constexpr std::uint8_t ID = Id;
    static constexpr std::size_t DIGEST = Wide ? 16 : 8, STRIPE = engine::xxh::STRIPE;
    static constexpr Algorithm row() noexcept
    {
        namespace f = xxh_family;
        return f::row_with<Self, f::Xxh3Layout<Self>>(f::xxh3_init<Self>, f::xxh3_update, f::xxh3_final<Wide>,
                                                     f::xxh3_digest<Wide>, f::digest_text<Self, f::xxh3_digest<Wide>>);
    }
};

struct Xxh3_64 : Xxh3Description<Xxh3_64, false, 29> {
    static constexpr Names NAMES{"XXH3", {"XXH3-64"}};
};
struct Xxh3_128 : Xxh3Description<Xxh3_128, true, 30> {
    static constexpr Names NAMES{"XXH128", {"XXH3-128"}};
};

using XxhDescriptions = DescriptionList<Xxh32, Xxh64, Xxh3_64, Xxh3_128>;

}  // namespace qav
