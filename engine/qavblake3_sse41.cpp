// BLAKE3 hash_many on SSE4.1: four inputs at once, one per 32-bit lane, so
// each of the state's 16 words is one vector and a round is the portable
// form's steps on vectors. The message words are transposed into the same
// shape as they are loaded.
#include "qavblake3.h"
#include "qavbytes.h"

#if defined(QAV_X86)

#include <immintrin.h>

#include <utility>

namespace qav::engine::blake3 {
namespace {

using V = __m128i;
constexpr std::size_t PREFETCH = 256;
constexpr std::size_t LANES = 4;

__attribute__((target("sse4.1"))) QAV_INLINE V add(V a, V b) { return _mm_add_epi32(a, b); }
__attribute__((target("sse4.1"))) QAV_INLINE V xor_(V a, V b) { return _mm_xor_si128(a, b); }
__attribute__((target("sse4.1"))) QAV_INLINE V rot16(V x)
{
    return _mm_shuffle_epi8(x, _mm_set_epi8(13, 12, 15, 14, 9, 8, 11, 10, 5, 4, 7, 6, 1, 0, 3, 2));
}
__attribute__((target("sse4.1"))) QAV_INLINE V rot8(V x)
{
    return _mm_shuffle_epi8(x, _mm_set_epi8(12, 15, 14, 13, 8, 11, 10, 9, 4, 7, 6, 5, 0, 3, 2, 1));
}
template <int S>
__attribute__((target("sse4.1"))) QAV_INLINE V rotr(V x)
{
    return _mm_or_si128(_mm_srli_epi32(x, S), _mm_slli_epi32(x, 32 - S));
}

template <int A, int B, int C, int D>
__attribute__((target("sse4.1"))) QAV_INLINE void g(V (&v)[16], V x, V y)
{
    v[A] = add(add(v[A], x), v[B]);
    v[D] = rot16(xor_(v[D], v[A]));
    v[C] = add(v[C], v[D]);
    v[B] = rotr<12>(xor_(v[B], v[C]));
    v[A] = add(add(v[A], y), v[B]);
    v[D] = rot8(xor_(v[D], v[A]));
    v[C] = add(v[C], v[D]);
    v[B] = rotr<7>(xor_(v[B], v[C]));
}

template <int R>
__attribute__((target("sse4.1"))) QAV_INLINE void round(V (&v)[16], const V (&m)[16])
{
    constexpr const std::uint8_t* s = SCHEDULE.s[R];
    g<0, 4, 8, 12>(v, m[s[0]], m[s[1]]);
    g<1, 5, 9, 13>(v, m[s[2]], m[s[3]]);
    g<2, 6, 10, 14>(v, m[s[4]], m[s[5]]);
    g<3, 7, 11, 15>(v, m[s[6]], m[s[7]]);
    g<0, 5, 10, 15>(v, m[s[8]], m[s[9]]);
    g<1, 6, 11, 12>(v, m[s[10]], m[s[11]]);
    g<2, 7, 8, 13>(v, m[s[12]], m[s[13]]);
    g<3, 4, 9, 14>(v, m[s[14]], m[s[15]]);
}

template <int... R>
__attribute__((target("sse4.1"))) QAV_INLINE void rounds(V (&v)[16], const V (&m)[16], std::integer_sequence<int, R...>)
{
    (round<R>(v, m), ...);
}

// Rows a..d become columns.
__attribute__((target("sse4.1"))) QAV_INLINE void transpose(V& a, V& b, V& c, V& d)
{
    const V t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpackhi_epi32(a, b);
    const V t2 = _mm_unpacklo_epi32(c, d), t3 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(t0, t2);
    b = _mm_unpackhi_epi64(t0, t2);
    c = _mm_unpacklo_epi64(t1, t3);
    d = _mm_unpackhi_epi64(t1, t3);
}

__attribute__((target("sse4.1"))) QAV_INLINE V load(const std::uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const V*>(p));
}

// Inputs in[0..3] (repeats where fewer are wanted), `used` of them stored.
__attribute__((target("sse4.1"))) void hash4(const std::uint8_t* const (&in)[LANES], std::size_t blocks,
                                             const std::uint32_t key[8], const Counters& c, std::uint8_t flags,
                                             std::uint8_t flags_start, std::uint8_t flags_end, std::uint8_t* out,
                                             std::size_t used)
{
    V h[8];
    for (int i = 0; i < 8; ++i)
        h[i] = _mm_set1_epi32(static_cast<int>(key[i]));
    const V lo = _mm_loadu_si128(reinterpret_cast<const V*>(c.lo));
    const V hi = _mm_loadu_si128(reinterpret_cast<const V*>(c.hi));
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint32_t f = flags;
        if (b == 0)
            f |= flags_start;
        if (b + 1 == blocks)
            f |= flags_end;
        // Sixteen (or eight, four) streams at once: ask for the lines a
        // few blocks ahead, or each block waits for its loads.
        for (std::size_t i = 0; i < LANES; ++i)
            _mm_prefetch(reinterpret_cast<const char*>(in[i] + b * BLOCK + PREFETCH), _MM_HINT_T0);
        V m[16];
        for (int q = 0; q < 4; ++q) {
            for (std::size_t i = 0; i < LANES; ++i)
                m[4 * q + i] = load(in[i] + b * BLOCK + 16 * q);
            transpose(m[4 * q], m[4 * q + 1], m[4 * q + 2], m[4 * q + 3]);
        }
        V v[16];
        for (int i = 0; i < 8; ++i)
            v[i] = h[i];
        for (int i = 0; i < 4; ++i)
            v[8 + i] = _mm_set1_epi32(static_cast<int>(IV[i]));
        v[12] = lo;
        v[13] = hi;
        v[14] = _mm_set1_epi32(static_cast<int>(BLOCK));
        v[15] = _mm_set1_epi32(static_cast<int>(f));
        rounds(v, m, std::make_integer_sequence<int, ROUNDS>{});
        for (int i = 0; i < 8; ++i)
            h[i] = xor_(v[i], v[8 + i]);
    }
    transpose(h[0], h[1], h[2], h[3]);
    transpose(h[4], h[5], h[6], h[7]);
    for (std::size_t i = 0; i < used; ++i) {
        _mm_storeu_si128(reinterpret_cast<V*>(out + OUT_BYTES * i), h[i]);
        _mm_storeu_si128(reinterpret_cast<V*>(out + OUT_BYTES * i + 16), h[4 + i]);
    }
}

}  // namespace

// Four inputs at a time; two or three left over take a pass of four, one
// the portable form.
__attribute__((target("sse4.1"))) void hash_many_sse41(const std::uint8_t* input, std::size_t n, std::size_t blocks,
                                                       const std::uint32_t key[8], std::uint64_t counter,
                                                       bool increment, std::uint8_t flags, std::uint8_t flags_start,
                                                       std::uint8_t flags_end, std::uint8_t* out) noexcept
{
    const std::size_t stride = blocks * BLOCK;
    while (n >= 2) {
        const std::size_t used = n < LANES ? n : LANES;
        const std::uint8_t* in[LANES];
        for (std::size_t i = 0; i < LANES; ++i)
            in[i] = input + (i < used ? i : 0) * stride;
        Counters c;
        counters(c, counter, increment, LANES);
        hash4(in, blocks, key, c, flags, flags_start, flags_end, out, used);
        input += used * stride;
        out += used * OUT_BYTES;
        if (increment)
            counter += used;
        n -= used;
    }
    if (n == 1)
        hash_many_portable(input, 1, blocks, key, counter, increment, flags, flags_start, flags_end, out);
}

}  // namespace qav::engine::blake3

#endif  // the architecture
