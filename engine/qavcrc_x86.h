// Carry-less multiply folding on 128-bit lanes (PCLMULQDQ), for the CRCs
// of qavcrc_fold.h's kinds: both over P = 0x04C11DB7 (CRC32B reflected,
// the cksum CRC not), CRC-32C and, with a register of 64 bits, CRC-64/NVME.
// Used by the PCLMULQDQ and VPCLMULQDQ variants, whose targets include
// these.
//
// Each lane of 16 message bytes is a polynomial of degree < 128 (byte-swapped
// first when not reflected, so that the first bit is the highest). The
// running lanes stay congruent modulo P to the message read so far; at the
// end one lane is reduced to the register and the last bytes, fewer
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

template <class K>
QAV_PCLMUL_TARGET QAV_INLINE __m128i load(const std::uint8_t* p) noexcept
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (K::REFLECTED)
        return v;
    else
        return _mm_shuffle_epi8(v, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

// The register joins the message at its first bytes.
template <class K>
QAV_PCLMUL_TARGET QAV_INLINE __m128i seed(typename K::Word reg) noexcept
{
    if constexpr (sizeof reg == 8)
        return _mm_set_epi64x(0, static_cast<long long>(reg));
    const __m128i r = _mm_cvtsi32_si128(static_cast<int>(reg));
    return K::REFLECTED ? r : _mm_slli_si128(r, 12);
}

// x carried forward by the distance of k.
QAV_PCLMUL_TARGET QAV_INLINE __m128i fold(__m128i x, __m128i k) noexcept
{
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

template <class K, unsigned D>
QAV_PCLMUL_TARGET QAV_INLINE __m128i fold_by(__m128i x) noexcept
{
    static constexpr crcmath::Fold F = crcmath::fold_of<K>(D);
    return fold(x, pair(F));
}

// The register v * x^64 mod P of one lane v, for a CRC of 64 bits
// (crcmath::Reduce64 says how).
template <class K>
QAV_PCLMUL_TARGET QAV_INLINE std::uint64_t reduce64(__m128i v) noexcept
{
    static constexpr crcmath::Reduce64 R = crcmath::reduce64_of<K>();
    const __m128i k = _mm_set_epi64x(static_cast<long long>(R.mu), static_cast<long long>(R.k127));
    const __m128i w = _mm_xor_si128(_mm_clmulepi64_si128(v, k, 0x00), _mm_srli_si128(v, 8));
    const __m128i q = _mm_xor_si128(w, _mm_clmulepi64_si128(w, k, 0x10));
    const __m128i z = _mm_clmulepi64_si128(q, _mm_set_epi64x(0, static_cast<long long>(R.p)), 0x00);
    const __m128i r = _mm_xor_si128(_mm_xor_si128(w, z), _mm_slli_si128(q, 8));
#if defined(__x86_64__)
    return static_cast<std::uint64_t>(_mm_extract_epi64(r, 1));
#else
    alignas(16) std::uint64_t h[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(h), r);
    return h[1];
#endif
}

// The register v * x^32 mod P of one lane v.
template <class K>
QAV_PCLMUL_TARGET QAV_INLINE std::uint32_t reduce32(__m128i v) noexcept
{
    static constexpr crcmath::Reduce R = crcmath::reduce_of<K>();
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    if constexpr (K::REFLECTED) {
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

template <class K>
QAV_PCLMUL_TARGET QAV_INLINE typename K::Word reduce(__m128i v) noexcept
{
    if constexpr (sizeof(typename K::Word) == 8)
        return reduce64<K>(v);
    else
        return reduce32<K>(v);
}

// Eight lanes of a 128-byte stretch, the first at its start, into one lane
// at the position of the last.
template <class K>
QAV_PCLMUL_TARGET QAV_INLINE __m128i join8(const __m128i (&x)[8]) noexcept
{
    __m128i a = _mm_xor_si128(fold_by<K, 896>(x[0]), fold_by<K, 768>(x[1]));
    __m128i b = _mm_xor_si128(fold_by<K, 640>(x[2]), fold_by<K, 512>(x[3]));
    __m128i c = _mm_xor_si128(fold_by<K, 384>(x[4]), fold_by<K, 256>(x[5]));
    __m128i d = _mm_xor_si128(fold_by<K, 128>(x[6]), x[7]);
    return _mm_xor_si128(_mm_xor_si128(a, b), _mm_xor_si128(c, d));
}

template <class K>
QAV_PCLMUL_TARGET QAV_INLINE __m128i join4(__m128i x0, __m128i x1, __m128i x2, __m128i x3) noexcept
{
    return _mm_xor_si128(_mm_xor_si128(fold_by<K, 384>(x0), fold_by<K, 256>(x1)),
                         _mm_xor_si128(fold_by<K, 128>(x2), x3));
}

template <class K>
using Tail = void (*)(typename K::Word*, const std::uint8_t*, std::size_t) noexcept;

// From a lane x at p - 16 onwards: whole lanes one at a time, the reduction,
// and the bytes after the last whole lane through the tables.
template <class K>
QAV_PCLMUL_TARGET QAV_INLINE void finish(typename K::Word* state, __m128i x, const std::uint8_t* p, std::size_t n,
                                         Tail<K> tail) noexcept
{
    for (; n >= 16; n -= 16, p += 16)
        x = _mm_xor_si128(fold_by<K, 128>(x), load<K>(p));
    *state = reduce<K>(x);
    if (n != 0)
        tail(state, p, n);
}

// The whole of the PCLMULQDQ variant: eight lanes in flight, which the
// multiplier's latency needs to stay busy.
template <class K>
QAV_PCLMUL_TARGET QAV_INLINE void update(typename K::Word* state, const std::uint8_t* p, std::size_t n,
                                         Tail<K> tail) noexcept
{
    if (n < 16) {
        tail(state, p, n);
        return;
    }
    __m128i x0 = _mm_xor_si128(load<K>(p), seed<K>(*state));
    if (n < 64) {
        finish<K>(state, x0, p + 16, n - 16, tail);
        return;
    }
    if (n < 128) {
        x0 = join4<K>(x0, load<K>(p + 16), load<K>(p + 32), load<K>(p + 48));
        finish<K>(state, x0, p + 64, n - 64, tail);
        return;
    }
    __m128i x[8];
    x[0] = x0;
    for (int i = 1; i < 8; ++i)
        x[i] = load<K>(p + 16 * i);
    p += 128;
    n -= 128;
    const __m128i k = pair(crcmath::fold_of<K>(1024));
    for (; n >= 128; n -= 128, p += 128)
        for (int i = 0; i < 8; ++i)
            x[i] = _mm_xor_si128(fold(x[i], k), load<K>(p + 16 * i));
    finish<K>(state, join8<K>(x), p, n, tail);
}

// The same folding on 512-bit registers (VPCLMULQDQ), four lanes to a
// register: several registers in flight from 256 bytes, one from 64, the
// 128-bit form below.
#define QAV_VPCLMUL_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,vpclmulqdq,pclmul,sse4.1")))

template <class K>
QAV_VPCLMUL_TARGET QAV_INLINE __m512i load512(const std::uint8_t* p) noexcept
{
    const __m512i v = _mm512_loadu_si512(p);
    if constexpr (K::REFLECTED)
        return v;
    else
        return _mm512_shuffle_epi8(
            v, _mm512_broadcast_i32x4(_mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)));
}

template <class K, unsigned D>
QAV_VPCLMUL_TARGET QAV_INLINE __m512i k512() noexcept
{
    static constexpr crcmath::Fold F = crcmath::fold_of<K>(D);
    return _mm512_broadcast_i32x4(pair(F));
}

// x carried forward by k's distance, plus y.
QAV_VPCLMUL_TARGET QAV_INLINE __m512i fold512(__m512i x, __m512i k, __m512i y) noexcept
{
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11), y,
                                     0x96);
}

// L registers of the stretches of 64 * L bytes joined into one at the
// position of the last.
template <class K, int L>
QAV_VPCLMUL_TARGET QAV_INLINE __m512i join512(const __m512i (&z)[L]) noexcept
{
    if constexpr (L == 8) {
        const __m512i a = fold512(z[0], k512<K, 3584>(), fold512(z[1], k512<K, 3072>(), z[7]));
        const __m512i b = fold512(z[2], k512<K, 2560>(), fold512(z[3], k512<K, 2048>(), a));
        const __m512i c = fold512(z[4], k512<K, 1536>(), fold512(z[5], k512<K, 1024>(), b));
        return fold512(z[6], k512<K, 512>(), c);
    } else if constexpr (L == 4) {
        const __m512i a = fold512(z[0], k512<K, 1536>(), fold512(z[1], k512<K, 1024>(), z[3]));
        return fold512(z[2], k512<K, 512>(), a);
    } else {
        return z[0];
    }
}

// L registers in flight over the stretches of 64 * L bytes; then joined
// into z[L - 1], at the position of the last.
template <class K, int L>
QAV_VPCLMUL_TARGET QAV_INLINE __m512i lanes512(__m512i first, const std::uint8_t*& p, std::size_t& n) noexcept
{
    __m512i z[L];
    z[0] = first;
    for (int i = 1; i < L; ++i)
        z[i] = load512<K>(p + 64 * i);
    p += 64 * L;
    n -= 64 * L;
    const __m512i k = k512<K, 512 * L>();
    for (; n >= 64 * L; n -= 64 * L, p += 64 * L)
        for (int i = 0; i < L; ++i)
            z[i] = fold512(z[i], k, load512<K>(p + 64 * i));
    return join512<K, L>(z);
}

// The four lanes of z into one at the position of the last: its first
// three lanes carried to the last by one multiply each of their halves,
// on the whole register, then the four added.
template <class K>
QAV_VPCLMUL_TARGET QAV_INLINE __m128i lane_of_wide(__m512i z) noexcept
{
    static constexpr crcmath::Fold F3 = crcmath::fold_of<K>(384), F2 = crcmath::fold_of<K>(256),
                                   F1 = crcmath::fold_of<K>(128);
    alignas(64) static constexpr std::uint64_t KS[8] = {F3.lo, F3.hi, F2.lo, F2.hi, F1.lo, F1.hi, 0, 0};
    const __m512i k = _mm512_load_si512(KS);
    // Lanes 0 to 2: the two products' sum (0x66: b ^ c); lane 3 kept.
    const __m512i f = _mm512_mask_ternarylogic_epi64(z, 0x3F, _mm512_clmulepi64_epi128(z, k, 0x00),
                                                     _mm512_clmulepi64_epi128(z, k, 0x11), 0x66);
    const __m256i y = _mm256_xor_si256(_mm512_castsi512_si256(f), _mm512_extracti64x4_epi64(f, 1));
    return _mm_xor_si128(_mm256_castsi256_si128(y), _mm256_extracti128_si256(y, 1));
}

// From 64 bytes to 255: one 512-bit register.
template <class K>
QAV_VPCLMUL_TARGET QAV_INLINE void update512_short(typename K::Word* state, const std::uint8_t* p, std::size_t n,
                                                   Tail<K> tail) noexcept
{
    __m512i z = _mm512_xor_si512(load512<K>(p), _mm512_zextsi128_si512(seed<K>(*state)));
    p += 64;
    n -= 64;
    for (; n >= 64; n -= 64, p += 64)
        z = fold512(z, k512<K, 512>(), load512<K>(p));
    finish<K>(state, lane_of_wide<K>(z), p, n, tail);
}

template <class K>
QAV_VPCLMUL_TARGET QAV_INLINE void update512(typename K::Word* state, const std::uint8_t* p, std::size_t n,
                                             Tail<K> tail) noexcept
{
    if (n < 256) {
        if (n < 64)
            update<K>(state, p, n, tail);
        else
            update512_short<K>(state, p, n, tail);
        return;
    }
    __m512i z = _mm512_xor_si512(load512<K>(p), _mm512_zextsi128_si512(seed<K>(*state)));
    z = n >= 1024 ? lanes512<K, 8>(z, p, n) : lanes512<K, 4>(z, p, n);
    const __m512i k = k512<K, 512>();
    for (; n >= 64; n -= 64, p += 64)
        z = fold512(z, k, load512<K>(p));
    finish<K>(state, lane_of_wide<K>(z), p, n, tail);
}

}  // namespace qav::engine::crcx86

#endif
