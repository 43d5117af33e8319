// BLAKE3 (O'Connor, Aumasson, Neves, Wilcox-O'Hearn, "BLAKE3: one function,
// fast everywhere", 2020): hash_many over vectors of words, one input to a
// 32-bit lane, written once for every vector variant. Each of the state's
// 16 words is one vector, and a round is the portable form's steps on
// vectors.
//
// Ops gives: V, LANES, FEWEST (the fewest inputs worth a pass: fewer go to
// the next narrower form), add(a, b), xor_(a, b), rotr<S>(x) for S in
// 16, 12, 8, 7, set1(w), load(words) (LANES words), prefetch(p),
// message(m, in, offset) (word j of input i's block at in[i] + offset into
// lane i of m[j]), and store(h, out, used) (input i's chaining value, lane i
// of h[0..7], to out + 32 i for the first `used`).
//
// A variant's unit is compiled for its instruction set (CMakeLists.txt)
// and includes this with an Ops of its own in an unnamed namespace, so
// nothing of it is shared with a unit built for another.
#pragma once

#include "qavblake3.h"
#include "qavbytes.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace qav::engine::blake3 {
namespace {

// Sixteen streams at once: ask for the lines a few blocks ahead, or each
// block waits for its loads.
constexpr std::size_t PREFETCH = 256;

// The counters of one pass: input i has counter + i when the counter steps.
struct Counters {
    std::uint32_t lo[16], hi[16];
};
QAV_INLINE void counters(Counters& c, std::uint64_t counter, bool increment, std::size_t lanes) noexcept
{
    for (std::size_t i = 0; i < lanes; ++i) {
        const std::uint64_t v = counter + (increment ? i : 0);
        c.lo[i] = static_cast<std::uint32_t>(v);
        c.hi[i] = static_cast<std::uint32_t>(v >> 32);
    }
}

template <class Ops, int A, int B, int C, int D>
QAV_INLINE void g(typename Ops::V (&v)[16], typename Ops::V x, typename Ops::V y) noexcept
{
    v[A] = Ops::add(Ops::add(v[A], x), v[B]);
    v[D] = Ops::template rotr<16>(Ops::xor_(v[D], v[A]));
    v[C] = Ops::add(v[C], v[D]);
    v[B] = Ops::template rotr<12>(Ops::xor_(v[B], v[C]));
    v[A] = Ops::add(Ops::add(v[A], y), v[B]);
    v[D] = Ops::template rotr<8>(Ops::xor_(v[D], v[A]));
    v[C] = Ops::add(v[C], v[D]);
    v[B] = Ops::template rotr<7>(Ops::xor_(v[B], v[C]));
}

// Round R: the columns, then the diagonals, with the words in round R's order.
template <class Ops, int R>
QAV_INLINE void round(typename Ops::V (&v)[16], const typename Ops::V (&m)[16]) noexcept
{
    constexpr const std::uint8_t* s = SCHEDULE.s[R];
    g<Ops, 0, 4, 8, 12>(v, m[s[0]], m[s[1]]);
    g<Ops, 1, 5, 9, 13>(v, m[s[2]], m[s[3]]);
    g<Ops, 2, 6, 10, 14>(v, m[s[4]], m[s[5]]);
    g<Ops, 3, 7, 11, 15>(v, m[s[6]], m[s[7]]);
    g<Ops, 0, 5, 10, 15>(v, m[s[8]], m[s[9]]);
    g<Ops, 1, 6, 11, 12>(v, m[s[10]], m[s[11]]);
    g<Ops, 2, 7, 8, 13>(v, m[s[12]], m[s[13]]);
    g<Ops, 3, 4, 9, 14>(v, m[s[14]], m[s[15]]);
}

template <class Ops, int... R>
QAV_INLINE void rounds(typename Ops::V (&v)[16], const typename Ops::V (&m)[16],
                       std::integer_sequence<int, R...>) noexcept
{
    (round<Ops, R>(v, m), ...);
}

// One pass: inputs in[0..LANES-1] (repeats where fewer are wanted), `used`
// of them stored.
template <class Ops>
void hash_lanes(const std::uint8_t* const (&in)[Ops::LANES], std::size_t blocks, const std::uint32_t key[8],
                const Counters& c, std::uint8_t flags, std::uint8_t flags_start, std::uint8_t flags_end,
                std::uint8_t* out, std::size_t used) noexcept
{
    using V = typename Ops::V;
    V h[8];
    for (int i = 0; i < 8; ++i)
        h[i] = Ops::set1(key[i]);
    const V lo = Ops::load(c.lo);
    const V hi = Ops::load(c.hi);
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint32_t f = flags;
        if (b == 0)
            f |= flags_start;
        if (b + 1 == blocks)
            f |= flags_end;
        for (std::size_t i = 0; i < Ops::LANES; ++i)
            Ops::prefetch(in[i] + b * BLOCK + PREFETCH);
        V m[16];
        Ops::message(m, in, b * BLOCK);
        V v[16];
        for (int i = 0; i < 8; ++i)
            v[i] = h[i];
        for (int i = 0; i < 4; ++i)
            v[8 + i] = Ops::set1(IV[i]);
        v[12] = lo;
        v[13] = hi;
        v[14] = Ops::set1(static_cast<std::uint32_t>(BLOCK));
        v[15] = Ops::set1(f);
        rounds<Ops>(v, m, std::make_integer_sequence<int, ROUNDS>{});
        for (int i = 0; i < 8; ++i)
            h[i] = Ops::xor_(v[i], v[8 + i]);
    }
    Ops::store(h, out, used);
}

// The seam's driver: LANES inputs a pass, a short last pass while at least
// FEWEST are left, and the rest to Narrower.
template <class Ops, HashMany Narrower>
QAV_INLINE void hash_many(const std::uint8_t* input, std::size_t n, std::size_t blocks, const std::uint32_t key[8],
                          std::uint64_t counter, bool increment, std::uint8_t flags, std::uint8_t flags_start,
                          std::uint8_t flags_end, std::uint8_t* out) noexcept
{
    constexpr std::size_t LANES = Ops::LANES;
    const std::size_t stride = blocks * BLOCK;
    while (n >= Ops::FEWEST) {
        const std::size_t used = n < LANES ? n : LANES;
        const std::uint8_t* in[LANES];
        for (std::size_t i = 0; i < LANES; ++i)
            in[i] = input + (i < used ? i : 0) * stride;
        Counters c;
        counters(c, counter, increment, LANES);
        hash_lanes<Ops>(in, blocks, key, c, flags, flags_start, flags_end, out, used);
        input += used * stride;
        out += used * OUT_BYTES;
        if (increment)
            counter += used;
        n -= used;
    }
    if (n > 0)
        Narrower(input, n, blocks, key, counter, increment, flags, flags_start, flags_end, out);
}

}  // namespace
}  // namespace qav::engine::blake3
