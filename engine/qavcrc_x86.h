// Carry-less multiply folding on 128-bit lanes (PCLMULQDQ), for both CRCs
// over P = 0x04C11DB7; Reflected picks CRC32B, otherwise the cksum CRC.
// Used by the PCLMULQDQ and VPCLMULQDQ variants, whose targets include
// these.
//
// Each lane of 16 message bytes is a polynomial of degree < 128 (byte-swapped
// first when not reflected, so that the first bit is the highest). The
// running lanes stay congruent modulo P to the message read so far; at the
// end one lane is reduced to the 32-bit register and the last bytes, fewer
// than 16, go through the tables.
#pragma once

#include "qavbytes.h"
#include "qavcrc_fold.h"

#if defined(QAV_X86)

#include "qavintrin.h"

#include <cstddef>
#include <cstdint>

#define QAV_PCLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

namespace qav::engine::crcx86 {

QAV_PCLMUL_TARGET QAV_INLINE __m128i pair(crcmath::Fold f) noexcept
{
    return _mm_set_epi64x(static_cast<long long>(f.hi), static_cast<long long>(f.lo));
}

template <bool Reflected>
QAV_PCLMUL_TARGET QAV_INLINE __m128i load(const std::uint8_t* p) noexcept
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (Reflected)
        return v;
    else
        return _mm_shuffle_epi8(v, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

// The register joins the message at its first four bytes.
template <bool Reflected>
QAV_PCLMUL_TARGET QAV_INLINE __m128i seed(std::uint32_t reg) noexcept
{
    const __m128i r = _mm_cvtsi32_si128(static_cast<int>(reg));
    return Reflected ? r : _mm_slli_si128(r, 12);
}

// x carried forward by the distance of k.
QAV_PCLMUL_TARGET QAV_INLINE __m128i fold(__m128i x, __m128i k) noexcept
{
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

template <bool Reflected, unsigned D>
QAV_PCLMUL_TARGET QAV_INLINE __m128i fold_by(__m128i x) noexcept
{
    static constexpr crcmath::Fold K = crcmath::fold<Reflected>(D);
    return fold(x, pair(K));
}

// The register v * x^32 mod P of one lane v.
template <bool Reflected>
QAV_PCLMUL_TARGET QAV_INLINE std::uint32_t reduce(__m128i v) noexcept
{
    static constexpr crcmath::Reduce R = crcmath::reduce<Reflected>();
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    if constexpr (Reflected) {
        // w = hi * x^96 + lo * x^32, 96 bits in the top of the register.
        const __m128i k96 = _mm_set_epi64x(0, static_cast<long long>(R.k96));
        const __m128i w = _mm_xor_si128(_mm_clmulepi64_si128(v, k96, 0x00), _mm_slli_si128(_mm_srli_si128(v, 8), 4));
        // u = (w's top 32 bits) * x^64 + w's low 64, in the high half.
        const __m128i k64 = _mm_set_epi64x(0, static_cast<long long>(R.k64));
        const __m128i u = _mm_srli_si128(_mm_xor_si128(_mm_clmulepi64_si128(w, k64, 0x00), w), 8);
        const __m128i b = _mm_set_epi64x(static_cast<long long>(R.p), static_cast<long long>(R.mu));
        const __m128i q = _mm_clmulepi64_si128(_mm_and_si128(u, mask32), b, 0x00);
        const __m128i qp = _mm_clmulepi64_si128(_mm_and_si128(q, mask32), b, 0x10);
        return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(u, qp), 1));
    } else {
        const __m128i k = _mm_set_epi64x(static_cast<long long>(R.k64), static_cast<long long>(R.k96));
        const __m128i w = _mm_xor_si128(_mm_clmulepi64_si128(v, k, 0x01), _mm_slli_si128(_mm_move_epi64(v), 4));
        const __m128i u = _mm_xor_si128(_mm_clmulepi64_si128(w, k, 0x11), _mm_move_epi64(w));
        const __m128i b = _mm_set_epi64x(static_cast<long long>(R.p), static_cast<long long>(R.mu));
        const __m128i q = _mm_srli_epi64(_mm_clmulepi64_si128(_mm_srli_epi64(u, 32), b, 0x00), 32);
        const __m128i qp = _mm_clmulepi64_si128(q, b, 0x10);
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_xor_si128(u, qp)));
    }
}

// Eight lanes of a 128-byte stretch, the first at its start, into one lane
// at the position of the last.
template <bool Reflected>
QAV_PCLMUL_TARGET QAV_INLINE __m128i join8(const __m128i (&x)[8]) noexcept
{
    __m128i a = _mm_xor_si128(fold_by<Reflected, 896>(x[0]), fold_by<Reflected, 768>(x[1]));
    __m128i b = _mm_xor_si128(fold_by<Reflected, 640>(x[2]), fold_by<Reflected, 512>(x[3]));
    __m128i c = _mm_xor_si128(fold_by<Reflected, 384>(x[4]), fold_by<Reflected, 256>(x[5]));
    __m128i d = _mm_xor_si128(fold_by<Reflected, 128>(x[6]), x[7]);
    return _mm_xor_si128(_mm_xor_si128(a, b), _mm_xor_si128(c, d));
}

template <bool Reflected>
QAV_PCLMUL_TARGET QAV_INLINE __m128i join4(__m128i x0, __m128i x1, __m128i x2, __m128i x3) noexcept
{
    return _mm_xor_si128(_mm_xor_si128(fold_by<Reflected, 384>(x0), fold_by<Reflected, 256>(x1)),
                         _mm_xor_si128(fold_by<Reflected, 128>(x2), x3));
}

using Tail = void (*)(std::uint32_t*, const std::uint8_t*, std::size_t) noexcept;

// From a lane x at p - 16 onwards: whole lanes one at a time, the reduction,
// and the bytes after the last whole lane through the tables.
template <bool Reflected>
QAV_PCLMUL_TARGET QAV_INLINE void finish(std::uint32_t* state, __m128i x, const std::uint8_t* p, std::size_t n,
                                         Tail tail) noexcept
{
    for (; n >= 16; n -= 16, p += 16)
        x = _mm_xor_si128(fold_by<Reflected, 128>(x), load<Reflected>(p));
    *state = reduce<Reflected>(x);
    if (n != 0)
        tail(state, p, n);
}

// The whole of the PCLMULQDQ variant: eight lanes in flight, which the
// multiplier's latency needs to stay busy.
template <bool Reflected>
QAV_PCLMUL_TARGET QAV_INLINE void update(std::uint32_t* state, const std::uint8_t* p, std::size_t n,
                                         Tail tail) noexcept
{
    if (n < 16) {
        tail(state, p, n);
        return;
    }
    __m128i x0 = _mm_xor_si128(load<Reflected>(p), seed<Reflected>(*state));
    if (n < 64) {
        finish<Reflected>(state, x0, p + 16, n - 16, tail);
        return;
    }
    if (n < 128) {
        x0 = join4<Reflected>(x0, load<Reflected>(p + 16), load<Reflected>(p + 32), load<Reflected>(p + 48));
        finish<Reflected>(state, x0, p + 64, n - 64, tail);
        return;
    }
    __m128i x[8];
    x[0] = x0;
    for (int i = 1; i < 8; ++i)
        x[i] = load<Reflected>(p + 16 * i);
    p += 128;
    n -= 128;
    const __m128i k = pair(crcmath::fold<Reflected>(1024));
    for (; n >= 128; n -= 128, p += 128)
        for (int i = 0; i < 8; ++i)
            x[i] = _mm_xor_si128(fold(x[i], k), load<Reflected>(p + 16 * i));
    finish<Reflected>(state, join8<Reflected>(x), p, n, tail);
}

// The same folding on 512-bit registers (VPCLMULQDQ), four lanes to a
// register, for the long inputs; below 256 bytes the 128-bit form is as
// fast.
#define QAV_VPCLMUL_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,vpclmulqdq,pclmul,sse4.1")))

template <bool Reflected>
QAV_VPCLMUL_TARGET QAV_INLINE __m512i load512(const std::uint8_t* p) noexcept
{
    const __m512i v = _mm512_loadu_si512(p);
    if constexpr (Reflected)
        return v;
    else
        return _mm512_shuffle_epi8(
            v, _mm512_broadcast_i32x4(_mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)));
}

template <bool Reflected, unsigned D>
QAV_VPCLMUL_TARGET QAV_INLINE __m512i k512() noexcept
{
    static constexpr crcmath::Fold K = crcmath::fold<Reflected>(D);
    return _mm512_broadcast_i32x4(pair(K));
}

// x carried forward by k's distance, plus y.
QAV_VPCLMUL_TARGET QAV_INLINE __m512i fold512(__m512i x, __m512i k, __m512i y) noexcept
{
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11), y,
                                     0x96);
}

// L registers in flight over the stretches of 64 * L bytes; then joined
// into z[L - 1], at the position of the last.
template <bool Reflected, int L>
QAV_VPCLMUL_TARGET QAV_INLINE __m512i lanes512(__m512i first, const std::uint8_t*& p, std::size_t& n) noexcept
{
    __m512i z[L];
    z[0] = first;
    for (int i = 1; i < L; ++i)
        z[i] = load512<Reflected>(p + 64 * i);
    p += 64 * L;
    n -= 64 * L;
    const __m512i k = k512<Reflected, 512 * L>();
    for (; n >= 64 * L; n -= 64 * L, p += 64 * L)
        for (int i = 0; i < L; ++i)
            z[i] = fold512(z[i], k, load512<Reflected>(p + 64 * i));
    if constexpr (L == 8) {
        const __m512i a = fold512(z[0], k512<Reflected, 3584>(), fold512(z[1], k512<Reflected, 3072>(), z[7]));
        const __m512i b = fold512(z[2], k512<Reflected, 2560>(), fold512(z[3], k512<Reflected, 2048>(), a));
        const __m512i c = fold512(z[4], k512<Reflected, 1536>(), fold512(z[5], k512<Reflected, 1024>(), b));
        return fold512(z[6], k512<Reflected, 512>(), c);
    } else if constexpr (L == 4) {
        const __m512i a = fold512(z[0], k512<Reflected, 1536>(), fold512(z[1], k512<Reflected, 1024>(), z[3]));
        return fold512(z[2], k512<Reflected, 512>(), a);
    } else {
        return z[0];
    }
}

template <bool Reflected>
QAV_VPCLMUL_TARGET QAV_INLINE void update512(std::uint32_t* state, const std::uint8_t* p, std::size_t n,
                                             Tail tail) noexcept
{
    if (n < 256) {
        update<Reflected>(state, p, n, tail);
        return;
    }
    __m512i z = _mm512_xor_si512(load512<Reflected>(p), _mm512_zextsi128_si512(seed<Reflected>(*state)));
    z = n >= 1024 ? lanes512<Reflected, 8>(z, p, n) : lanes512<Reflected, 4>(z, p, n);
    const __m512i k = k512<Reflected, 512>();
    for (; n >= 64; n -= 64, p += 64)
        z = fold512(z, k, load512<Reflected>(p));
    // The zero-masked extracts: the plain ones start from an undefined
    // register, which some GCC builds warn of.
    const __m128i x = join4<Reflected>(_mm512_maskz_extracti32x4_epi32(0xF, z, 0),
                                       _mm512_maskz_extracti32x4_epi32(0xF, z, 1),
                                       _mm512_maskz_extracti32x4_epi32(0xF, z, 2),
                                       _mm512_maskz_extracti32x4_epi32(0xF, z, 3));
    finish<Reflected>(state, x, p, n, tail);
}

}  // namespace qav::engine::crcx86

#endif
