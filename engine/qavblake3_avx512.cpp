// BLAKE3 hash_many on AVX-512: sixteen inputs at once, one per 32-bit lane,
// as the SSE4.1 form does with four, on AVX-512's rotations. Each input's
// block is one load, and the sixteen are transposed 16 by 16.
#include "qavblake3.h"
#include "qavbytes.h"

#if defined(QAV_X86)

// GCC 12's AVX-512 intrinsics pass _mm512_undefined_epi32() where no lane
// is kept, which its uninitialized-use checks flag at -O2 -g with the
// sanitizers; the locations are the header's, so this comes before it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <utility>

namespace qav::engine::blake3 {
namespace {

using V = __m512i;
constexpr std::size_t PREFETCH = 256;
constexpr std::size_t LANES = 16;

__attribute__((target("avx512f"))) QAV_INLINE V add(V a, V b) { return _mm512_add_epi32(a, b); }
__attribute__((target("avx512f"))) QAV_INLINE V xor_(V a, V b) { return _mm512_xor_si512(a, b); }
template <int S>
__attribute__((target("avx512f"))) QAV_INLINE V rotr(V x)
{
    return _mm512_ror_epi32(x, S);
}

template <int A, int B, int C, int D>
__attribute__((target("avx512f"))) QAV_INLINE void g(V (&v)[16], V x, V y)
{
    v[A] = add(add(v[A], x), v[B]);
    v[D] = rotr<16>(xor_(v[D], v[A]));
    v[C] = add(v[C], v[D]);
    v[B] = rotr<12>(xor_(v[B], v[C]));
    v[A] = add(add(v[A], y), v[B]);
    v[D] = rotr<8>(xor_(v[D], v[A]));
    v[C] = add(v[C], v[D]);
    v[B] = rotr<7>(xor_(v[B], v[C]));
}

template <int R>
__attribute__((target("avx512f"))) QAV_INLINE void round(V (&v)[16], const V (&m)[16])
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
__attribute__((target("avx512f"))) QAV_INLINE void rounds(V (&v)[16], const V (&m)[16],
                                                          std::integer_sequence<int, R...>)
{
    (round<R>(v, m), ...);
}

// Rows r[0..15] become columns: 4 by 4 within each 128-bit quarter, then
// the quarters 4 by 4.
__attribute__((target("avx512f"))) QAV_INLINE void transpose(V* r)
{
    V t[16], s[16];
    for (int k = 0; k < 16; k += 2) {
        t[k] = _mm512_unpacklo_epi32(r[k], r[k + 1]);
        t[k + 1] = _mm512_unpackhi_epi32(r[k], r[k + 1]);
    }
    for (int k = 0; k < 16; k += 4) {
        s[k] = _mm512_unpacklo_epi64(t[k], t[k + 2]);
        s[k + 1] = _mm512_unpackhi_epi64(t[k], t[k + 2]);
        s[k + 2] = _mm512_unpacklo_epi64(t[k + 1], t[k + 3]);
        s[k + 3] = _mm512_unpackhi_epi64(t[k + 1], t[k + 3]);
    }
    // s[4 g + j], quarter L: column 4 L + j of rows 4 g .. 4 g + 3.
    for (int j = 0; j < 4; ++j) {
        const V p = _mm512_shuffle_i32x4(s[j], s[4 + j], 0x44), q = _mm512_shuffle_i32x4(s[j], s[4 + j], 0xEE);
        const V u = _mm512_shuffle_i32x4(s[8 + j], s[12 + j], 0x44),
                w = _mm512_shuffle_i32x4(s[8 + j], s[12 + j], 0xEE);
        r[j] = _mm512_shuffle_i32x4(p, u, 0x88);
        r[4 + j] = _mm512_shuffle_i32x4(p, u, 0xDD);
        r[8 + j] = _mm512_shuffle_i32x4(q, w, 0x88);
        r[12 + j] = _mm512_shuffle_i32x4(q, w, 0xDD);
    }
}

// Rows h[0..7] of sixteen words: column c (input c's chaining value) to
// out + 32 c, for the first `used`.
__attribute__((target("avx512f"))) QAV_INLINE void store_columns(const V (&h)[8], std::uint8_t* out, std::size_t used)
{
    V t[8], s[8];
    for (int k = 0; k < 8; k += 2) {
        t[k] = _mm512_unpacklo_epi32(h[k], h[k + 1]);
        t[k + 1] = _mm512_unpackhi_epi32(h[k], h[k + 1]);
    }
    for (int k = 0; k < 8; k += 4) {
        s[k] = _mm512_unpacklo_epi64(t[k], t[k + 2]);
        s[k + 1] = _mm512_unpackhi_epi64(t[k], t[k + 2]);
        s[k + 2] = _mm512_unpacklo_epi64(t[k + 1], t[k + 3]);
        s[k + 3] = _mm512_unpackhi_epi64(t[k + 1], t[k + 3]);
    }
    alignas(64) std::uint8_t all[16 * OUT_BYTES];
    std::uint8_t* const dst = used == LANES ? out : all;
    for (int j = 0; j < 4; ++j) {
        // Quarters L of s[j] (words 0..3) and s[4 + j] (words 4..7) are
        // column 4 L + j.
        const V p = _mm512_shuffle_i32x4(_mm512_shuffle_i32x4(s[j], s[4 + j], 0x44),
                                         _mm512_shuffle_i32x4(s[j], s[4 + j], 0x44), 0xD8);
        const V q = _mm512_shuffle_i32x4(_mm512_shuffle_i32x4(s[j], s[4 + j], 0xEE),
                                         _mm512_shuffle_i32x4(s[j], s[4 + j], 0xEE), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + OUT_BYTES * j), _mm512_castsi512_si256(p));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + OUT_BYTES * (4 + j)), _mm512_extracti64x4_epi64(p, 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + OUT_BYTES * (8 + j)), _mm512_castsi512_si256(q));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + OUT_BYTES * (12 + j)), _mm512_extracti64x4_epi64(q, 1));
    }
    if (dst != out)
        for (std::size_t i = 0; i < used * OUT_BYTES; ++i)
            out[i] = all[i];
}

__attribute__((target("avx512f"))) QAV_INLINE V load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }

// Inputs in[0..15] (repeats where fewer are wanted), `used` of them stored.
__attribute__((target("avx512f"))) void hash16(const std::uint8_t* const (&in)[LANES], std::size_t blocks,
                                               const std::uint32_t key[8], const Counters& c, std::uint8_t flags,
                                               std::uint8_t flags_start, std::uint8_t flags_end, std::uint8_t* out,
                                               std::size_t used)
{
    V h[8];
    for (int i = 0; i < 8; ++i)
        h[i] = _mm512_set1_epi32(static_cast<int>(key[i]));
    const V lo = load(reinterpret_cast<const std::uint8_t*>(c.lo));
    const V hi = load(reinterpret_cast<const std::uint8_t*>(c.hi));
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint32_t f = flags;
        if (b == 0)
            f |= flags_start;
        if (b + 1 == blocks)
            f |= flags_end;
        // Sixteen streams at once: ask for the lines a few blocks ahead.
        for (std::size_t i = 0; i < LANES; ++i)
            _mm_prefetch(reinterpret_cast<const char*>(in[i] + b * BLOCK + PREFETCH), _MM_HINT_T0);
        V m[16];
        for (std::size_t i = 0; i < LANES; ++i)
            m[i] = load(in[i] + b * BLOCK);
        transpose(m);
        V v[16];
        for (int i = 0; i < 8; ++i)
            v[i] = h[i];
        for (int i = 0; i < 4; ++i)
            v[8 + i] = _mm512_set1_epi32(static_cast<int>(IV[i]));
        v[12] = lo;
        v[13] = hi;
        v[14] = _mm512_set1_epi32(static_cast<int>(BLOCK));
        v[15] = _mm512_set1_epi32(static_cast<int>(f));
        rounds(v, m, std::make_integer_sequence<int, ROUNDS>{});
        for (int i = 0; i < 8; ++i)
            h[i] = xor_(v[i], v[8 + i]);
    }
    store_columns(h, out, used);
}

}  // namespace

// Sixteen inputs at a time; nine to fifteen left over take a pass of
// sixteen, fewer the AVX2 form.
__attribute__((target("avx512f"))) void hash_many_avx512(const std::uint8_t* input, std::size_t n, std::size_t blocks,
                                                         const std::uint32_t key[8], std::uint64_t counter,
                                                         bool increment, std::uint8_t flags, std::uint8_t flags_start,
                                                         std::uint8_t flags_end, std::uint8_t* out) noexcept
{
    const std::size_t stride = blocks * BLOCK;
    while (n > LANES / 2) {
        const std::size_t used = n < LANES ? n : LANES;
        const std::uint8_t* in[LANES];
        for (std::size_t i = 0; i < LANES; ++i)
            in[i] = input + (i < used ? i : 0) * stride;
        Counters c;
        counters(c, counter, increment, LANES);
        hash16(in, blocks, key, c, flags, flags_start, flags_end, out, used);
        input += used * stride;
        out += used * OUT_BYTES;
        if (increment)
            counter += used;
        n -= used;
    }
    if (n > 0)
        hash_many_avx2(input, n, blocks, key, counter, increment, flags, flags_start, flags_end, out);
}

}  // namespace qav::engine::blake3

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif  // the architecture
