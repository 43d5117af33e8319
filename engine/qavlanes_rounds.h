// The rounds of MD5 (RFC 1321), SHA-1 (FIPS 180-1) and SHA-256 (FIPS
// 180-4) over vectors of words, one message to a lane, for the lane
// variants. Each instruction set's unit, compiled for it, includes this
// and gives it an Ops: the vector type V, LANES, the word operations, and
// words(), which moves a block of each lane into sixteen vectors of word j
// of every lane (byte-swapped for the big-endian SHAs).
//
// Every step of one message waits on the step before, so a lane form runs
// at the speed of that chain whatever its width; the lanes are what it
// gains. The working words rotate by renaming, so a step moves nothing.
#pragma once

#include "qavbytes.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace qav::engine {
namespace {

// Keeps the sum so far as it is: the compiler would otherwise reassociate
// the step's adds and put the message word's add on the chain between
// steps, a whole operation longer (two cycles where vector adds take two).
// It emits nothing.
template <class V>
QAV_INLINE V settled(V x) noexcept
{
    __asm__("" : "+v"(x));
    return x;
}

// Two vectors of lanes as one: every operation on both. The two messages'
// chains are independent, so where one step's chain is longer than its
// operations take to issue, the second set of lanes runs in its shadow.
template <class O>
struct PairV {
    typename O::V x, y;
};

template <class O>
QAV_INLINE PairV<O> settled(PairV<O> v) noexcept
{
    return {settled(v.x), settled(v.y)};
}

template <class O>
struct Pair {
    using B = typename O::V;
    using V = PairV<O>;
    static constexpr std::size_t LANES = 2 * O::LANES;
    static QAV_INLINE V load(const std::uint32_t* p) noexcept { return {O::load(p), O::load(p + O::LANES)}; }
    static QAV_INLINE void store(std::uint32_t* p, V v) noexcept
    {
        O::store(p, v.x);
        O::store(p + O::LANES, v.y);
    }
    static QAV_INLINE V set1(std::uint32_t k) noexcept { return {O::set1(k), O::set1(k)}; }
    static QAV_INLINE V add(V a, V b) noexcept { return {O::add(a.x, b.x), O::add(a.y, b.y)}; }
    static QAV_INLINE V xor2(V a, V b) noexcept { return {O::xor2(a.x, b.x), O::xor2(a.y, b.y)}; }
    static QAV_INLINE V xor3(V a, V b, V c) noexcept { return {O::xor3(a.x, b.x, c.x), O::xor3(a.y, b.y, c.y)}; }
    static QAV_INLINE V parity(V a, V b, V c) noexcept { return {O::parity(a.x, b.x, c.x), O::parity(a.y, b.y, c.y)}; }
    static QAV_INLINE V choose(V a, V b, V c) noexcept { return {O::choose(a.x, b.x, c.x), O::choose(a.y, b.y, c.y)}; }
    static QAV_INLINE V majority(V a, V b, V c) noexcept
    {
        return {O::majority(a.x, b.x, c.x), O::majority(a.y, b.y, c.y)};
    }
    static QAV_INLINE V md5_i(V a, V b, V c) noexcept { return {O::md5_i(a.x, b.x, c.x), O::md5_i(a.y, b.y, c.y)}; }
    template <int N>
    static QAV_INLINE V rol(V a) noexcept { return {O::template rol<N>(a.x), O::template rol<N>(a.y)}; }
    template <int N>
    static QAV_INLINE V ror(V a) noexcept { return {O::template ror<N>(a.x), O::template ror<N>(a.y)}; }
    template <int N>
    static QAV_INLINE V shr(V a) noexcept { return {O::template shr<N>(a.x), O::template shr<N>(a.y)}; }
    template <bool BIG>
    static QAV_INLINE void words(V (&X)[16], const std::uint8_t* const* blocks, std::size_t offset) noexcept
    {
        B a[16], b[16];
        O::template words<BIG>(a, blocks, offset);
        O::template words<BIG>(b, blocks + O::LANES, offset);
        for (int j = 0; j < 16; ++j)
            X[j] = {a[j], b[j]};
    }
};

// Lane i's k-th state word into lane i of a vector, and back: once a call,
// so plain loads and stores through a small array serve.
template <class O, std::size_t N>
QAV_INLINE void load_states(typename O::V (&v)[N], std::uint32_t* const* states) noexcept
{
    for (std::size_t k = 0; k < N; ++k) {
        std::uint32_t t[O::LANES];
        for (std::size_t i = 0; i < O::LANES; ++i)
            t[i] = states[i][k];
        v[k] = O::load(t);
    }
}

template <class O, std::size_t N>
QAV_INLINE void store_states(const typename O::V (&v)[N], std::uint32_t* const* states) noexcept
{
    for (std::size_t k = 0; k < N; ++k) {
        std::uint32_t t[O::LANES];
        O::store(t, v[k]);
        for (std::size_t i = 0; i < O::LANES; ++i)
            states[i][k] = t[i];
    }
}

// MD5, RFC 1321, 3.4: T[i] = floor(2^32 * |sin i|), the shifts, and the
// message word of each step.
inline constexpr std::uint32_t MD5_T[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};
inline constexpr int MD5_S[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr int md5_word(int s)
{
    const int r = s / 16, i = s % 16;
    return r == 0 ? i : r == 1 ? (1 + 5 * i) % 16 : r == 2 ? (5 + 3 * i) % 16 : (7 * i) % 16;
}

// Step S: a = b + ((a + f(b, c, d) + X[k] + T[S]) <<< s), with a, b, c, d
// the state words renamed by S.
template <class O, int S>
QAV_INLINE void md5_step(typename O::V (&v)[4], const typename O::V (&X)[16]) noexcept
{
    using V = typename O::V;
    constexpr int a = (4 - S % 4) % 4, b = (a + 1) % 4, c = (a + 2) % 4, d = (a + 3) % 4;
    const V xt = O::add(X[md5_word(S)], O::set1(MD5_T[S]));
    V f;
    if constexpr (S < 16)
        f = O::choose(v[b], v[c], v[d]);
    else if constexpr (S < 32)
        f = O::choose(v[d], v[b], v[c]);  // G(b, c, d) = (b & d) | (c & ~d)
    else if constexpr (S < 48)
        f = O::parity(v[b], v[c], v[d]);
    else
        f = O::md5_i(v[b], v[c], v[d]);
    v[a] = O::add(v[b], O::template rol<MD5_S[S / 16][S % 4]>(O::add(settled(O::add(v[a], xt)), f)));
}

template <class O, int... S>
QAV_INLINE void md5_steps(typename O::V (&v)[4], const typename O::V (&X)[16], std::integer_sequence<int, S...>) noexcept
{
    (md5_step<O, S>(v, X), ...);
}

template <class O>
QAV_INLINE void md5_lanes(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
{
    using V = typename O::V;
    V v[4];
    load_states<O>(v, states);
    for (std::size_t n = 0; n < nblocks; ++n) {
        V X[16];
        O::template words<false>(X, blocks, 64 * n);
        const V s0 = v[0], s1 = v[1], s2 = v[2], s3 = v[3];
        md5_steps<O>(v, X, std::make_integer_sequence<int, 64>{});
        v[0] = O::add(v[0], s0);
        v[1] = O::add(v[1], s1);
        v[2] = O::add(v[2], s2);
        v[3] = O::add(v[3], s3);
    }
    store_states<O>(v, states);
}

// SHA-1, FIPS 180-1: step T, E += ROTL5(A) + f(T; B, C, D) + W(T) + K(T);
// B = ROTL30(B), with the schedule as a ring of its last 16 words.
template <class O, int T>
QAV_INLINE void sha1_step(typename O::V (&v)[5], typename O::V (&W)[16]) noexcept
{
    using V = typename O::V;
    constexpr int a = (5 - T % 5) % 5, b = (a + 1) % 5, c = (a + 2) % 5, d = (a + 3) % 5, e = (a + 4) % 5;
    constexpr std::uint32_t K = T < 20 ? 0x5A827999 : T < 40 ? 0x6ED9EBA1 : T < 60 ? 0x8F1BBCDC : 0xCA62C1D6;
    if constexpr (T >= 16)
        W[T & 15] = O::template rol<1>(O::xor2(O::xor3(W[(T - 3) & 15], W[(T - 8) & 15], W[(T - 14) & 15]), W[T & 15]));
    V f;
    if constexpr (T < 20)
        f = O::choose(v[b], v[c], v[d]);
    else if constexpr (T < 40 || T >= 60)
        f = O::parity(v[b], v[c], v[d]);
    else
        f = O::majority(v[b], v[c], v[d]);
    v[e] = O::add(settled(O::add(settled(O::add(v[e], O::add(W[T & 15], O::set1(K)))), f)), O::template rol<5>(v[a]));
    v[b] = O::template rol<30>(v[b]);
}

template <class O, int... T>
QAV_INLINE void sha1_steps(typename O::V (&v)[5], typename O::V (&W)[16], std::integer_sequence<int, T...>) noexcept
{
    (sha1_step<O, T>(v, W), ...);
}

template <class O>
QAV_INLINE void sha1_lanes(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
{
    using V = typename O::V;
    V h[5];
    load_states<O>(h, states);
    for (std::size_t n = 0; n < nblocks; ++n) {
        V W[16];
        O::template words<true>(W, blocks, 64 * n);
        V v[5] = {h[0], h[1], h[2], h[3], h[4]};
        sha1_steps<O>(v, W, std::make_integer_sequence<int, 80>{});
        for (int i = 0; i < 5; ++i)
            h[i] = O::add(h[i], v[i]);
    }
    store_states<O>(h, states);
}

// SHA-256, FIPS 180-4, 6.2.2: round T with the working words renamed by T,
// so a round writes only d and h; the schedule's word made in its round.
template <class O, int T>
QAV_INLINE void sha256_round(typename O::V (&v)[8], typename O::V (&W)[16], const std::uint32_t* K) noexcept
{
    using V = typename O::V;
    constexpr int a = (8 - T % 8) % 8, b = (a + 1) % 8, c = (a + 2) % 8, d = (a + 3) % 8, e = (a + 4) % 8,
                  f = (a + 5) % 8, g = (a + 6) % 8, h = (a + 7) % 8;
    if constexpr (T >= 16) {
        const V x15 = W[(T - 15) % 16], x2 = W[(T - 2) % 16];
        const V s0 = O::xor3(O::template ror<7>(x15), O::template ror<18>(x15), O::template shr<3>(x15));
        const V s1 = O::xor3(O::template ror<17>(x2), O::template ror<19>(x2), O::template shr<10>(x2));
        W[T % 16] = O::add(O::add(W[T % 16], s0), O::add(W[(T - 7) % 16], s1));
    }
    const V S1 = O::xor3(O::template ror<6>(v[e]), O::template ror<11>(v[e]), O::template ror<25>(v[e]));
    const V T1 = O::add(O::add(settled(O::add(v[h], O::add(W[T % 16], O::set1(K[T])))), O::choose(v[e], v[f], v[g])), S1);
    const V S0 = O::xor3(O::template ror<2>(v[a]), O::template ror<13>(v[a]), O::template ror<22>(v[a]));
    v[d] = O::add(v[d], T1);
    v[h] = O::add(T1, O::add(S0, O::majority(v[a], v[b], v[c])));
}

template <class O, int... T>
QAV_INLINE void sha256_rounds(typename O::V (&v)[8], typename O::V (&W)[16], const std::uint32_t* K,
                              std::integer_sequence<int, T...>) noexcept
{
    (sha256_round<O, T>(v, W, K), ...);
}

template <class O>
QAV_INLINE void sha256_lanes(std::uint32_t* const* states, const std::uint8_t* const* blocks, const std::uint32_t* K,
                             std::size_t nblocks) noexcept
{
    using V = typename O::V;
    V H[8];
    load_states<O>(H, states);
    for (std::size_t n = 0; n < nblocks; ++n) {
        V W[16];
        O::template words<true>(W, blocks, 64 * n);
        V v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = H[i];
        sha256_rounds<O>(v, W, K, std::make_integer_sequence<int, 64>{});
        for (int i = 0; i < 8; ++i)
            H[i] = O::add(H[i], v[i]);
    }
    store_states<O>(H, states);
}

}  // namespace
}  // namespace qav::engine
