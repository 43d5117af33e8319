// BLAKE3 hash_many on NEON (ARMv8 Advanced SIMD): four inputs at once, one
// per 32-bit lane, as the SSE4.1 form does; a rotation is a shift and a
// shift-insert, by 16 a swap of the halves.
#include "qavblake3.h"
#include "qavbytes.h"

#if defined(QAV_ARM64) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__

#include <arm_neon.h>

#include <utility>

namespace qav::engine::blake3 {
namespace {

using V = uint32x4_t;
constexpr std::size_t LANES = 4;

QAV_INLINE V add(V a, V b) { return vaddq_u32(a, b); }
QAV_INLINE V xor_(V a, V b) { return veorq_u32(a, b); }
QAV_INLINE V rot16(V x) { return vreinterpretq_u32_u16(vrev32q_u16(vreinterpretq_u16_u32(x))); }
template <int S>
QAV_INLINE V rotr(V x)
{
    return vsriq_n_u32(vshlq_n_u32(x, 32 - S), x, S);
}
QAV_INLINE V rot8(V x) { return rotr<8>(x); }

template <int A, int B, int C, int D>
QAV_INLINE void g(V (&v)[16], V x, V y)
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
QAV_INLINE void round(V (&v)[16], const V (&m)[16])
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
QAV_INLINE void rounds(V (&v)[16], const V (&m)[16], std::integer_sequence<int, R...>)
{
    (round<R>(v, m), ...);
}

// Rows a..d become columns.
QAV_INLINE void transpose(V& a, V& b, V& c, V& d)
{
    const uint32x4x2_t ab = vtrnq_u32(a, b), cd = vtrnq_u32(c, d);
    a = vcombine_u32(vget_low_u32(ab.val[0]), vget_low_u32(cd.val[0]));
    b = vcombine_u32(vget_low_u32(ab.val[1]), vget_low_u32(cd.val[1]));
    c = vcombine_u32(vget_high_u32(ab.val[0]), vget_high_u32(cd.val[0]));
    d = vcombine_u32(vget_high_u32(ab.val[1]), vget_high_u32(cd.val[1]));
}

// Little-endian words, as the lanes are.
QAV_INLINE V load(const std::uint8_t* p) { return vreinterpretq_u32_u8(vld1q_u8(p)); }

// Inputs in[0..3] (repeats where fewer are wanted), `used` of them stored.
void hash4(const std::uint8_t* const (&in)[LANES], std::size_t blocks, const std::uint32_t key[8], const Counters& c,
           std::uint8_t flags, std::uint8_t flags_start, std::uint8_t flags_end, std::uint8_t* out, std::size_t used)
{
    V h[8];
    for (int i = 0; i < 8; ++i)
        h[i] = vdupq_n_u32(key[i]);
    const V lo = vld1q_u32(c.lo);
    const V hi = vld1q_u32(c.hi);
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint32_t f = flags;
        if (b == 0)
            f |= flags_start;
        if (b + 1 == blocks)
            f |= flags_end;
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
            v[8 + i] = vdupq_n_u32(IV[i]);
        v[12] = lo;
        v[13] = hi;
        v[14] = vdupq_n_u32(static_cast<std::uint32_t>(BLOCK));
        v[15] = vdupq_n_u32(f);
        rounds(v, m, std::make_integer_sequence<int, ROUNDS>{});
        for (int i = 0; i < 8; ++i)
            h[i] = xor_(v[i], v[8 + i]);
    }
    transpose(h[0], h[1], h[2], h[3]);
    transpose(h[4], h[5], h[6], h[7]);
    for (std::size_t i = 0; i < used; ++i) {
        vst1q_u8(out + OUT_BYTES * i, vreinterpretq_u8_u32(h[i]));
        vst1q_u8(out + OUT_BYTES * i + 16, vreinterpretq_u8_u32(h[4 + i]));
    }
}

}  // namespace

// Four inputs at a time; two or three left over take a pass of four, one
// the portable form.
void hash_many_neon(const std::uint8_t* input, std::size_t n, std::size_t blocks, const std::uint32_t key[8],
                    std::uint64_t counter, bool increment, std::uint8_t flags, std::uint8_t flags_start,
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
