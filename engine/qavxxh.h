// xxHash 0.8 (Yann Collet's XXH32, XXH64 and XXH3, as the xxHash
// repository's doc/xxhash_spec.md and its reference library define them),
// seed 0 only: the engines and their block seams.
//
//   XXH32: four 32-bit lanes over 16-byte stripes; compress(acc, stripes, n).
//   XXH64: four 64-bit lanes over 32-byte stripes; compress(acc, stripes, n).
//   XXH3: eight 64-bit accumulators over 1024-byte blocks of sixteen
//     64-byte stripes with the default secret, each block scrambled after
//     its stripes; compress(acc, blocks, n). Its CPU variants differ only
//     in the accumulate and scramble; a block's last stripes, which the
//     end of a long input takes without a scramble, go through the same
//     variant's `stripes`.
//
// The short inputs of XXH3 (0 to 240 bytes) and every finishing step are
// scalar and shared, below.
#pragma once

#include "qavbytes.h"
#include "qavengine.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qav::engine {

namespace xxh {

inline constexpr std::uint32_t P32_1 = 0x9E3779B1u, P32_2 = 0x85EBCA77u, P32_3 = 0xC2B2AE3Du, P32_4 = 0x27D4EB2Fu,
                               P32_5 = 0x165667B1u;
inline constexpr std::uint64_t P64_1 = 0x9E3779B185EBCA87u, P64_2 = 0xC2B2AE3D27D4EB4Fu, P64_3 = 0x165667B19E3779F9u,
                               P64_4 = 0x85EBCA77C2B2AE63u, P64_5 = 0x27D4EB2F165667C5u;

QAV_INLINE constexpr std::uint32_t rotl32(std::uint32_t v, int s) noexcept { return (v << s) | (v >> (32 - s)); }
QAV_INLINE constexpr std::uint64_t rotl64(std::uint64_t v, int s) noexcept { return (v << s) | (v >> (64 - s)); }

// The default secret, 192 bytes.
inline constexpr std::size_t SECRET_SIZE = 192;
alignas(64) inline constexpr std::uint8_t SECRET[SECRET_SIZE] = {
    0xb8, 0xfe, 0x6c, 0x39, 0x23, 0xa4, 0x4b, 0xbe, 0x7c, 0x01, 0x81, 0x2c, 0xf7, 0x21, 0xad, 0x1c,
    0xde, 0xd4, 0x6d, 0xe9, 0x83, 0x90, 0x97, 0xdb, 0x72, 0x40, 0xa4, 0xa4, 0xb7, 0xb3, 0x67, 0x1f,
    0xcb, 0x79, 0xe6, 0x4e, 0xcc, 0xc0, 0xe5, 0x78, 0x82, 0x5a, 0xd0, 0x7d, 0xcc, 0xff, 0x72, 0x21,
    0xb8, 0x08, 0x46, 0x74, 0xf7, 0x43, 0x24, 0x8e, 0xe0, 0x35, 0x90, 0xe6, 0x81, 0x3a, 0x26, 0x4c,
    0x3c, 0x28, 0x52, 0xbb, 0x91, 0xc3, 0x00, 0xcb, 0x88, 0xd0, 0x65, 0x8b, 0x1b, 0x53, 0x2e, 0xa3,
    0x71, 0x64, 0x48, 0x97, 0xa2, 0x0d, 0xf9, 0x4e, 0x38, 0x19, 0xef, 0x46, 0xa9, 0xde, 0xac, 0xd8,
    0xa8, 0xfa, 0x76, 0x3f, 0xe3, 0x9c, 0x34, 0x3f, 0xf9, 0xdc, 0xbb, 0xc7, 0xc7, 0x0b, 0x4f, 0x1d,
    0x8a, 0x51, 0xe0, 0x4b, 0xcd, 0xb4, 0x59, 0x31, 0xc8, 0x9f, 0x7e, 0xc9, 0xd9, 0x78, 0x73, 0x64,
    0xea, 0xc5, 0xac, 0x83, 0x34, 0xd3, 0xeb, 0xc3, 0xc5, 0x81, 0xa0, 0xff, 0xfa, 0x13, 0x63, 0xeb,
    0x17, 0x0d, 0xdd, 0x51, 0xb7, 0xf0, 0xda, 0x49, 0xd3, 0x16, 0x55, 0x26, 0x29, 0xd4, 0x68, 0x9e,
    0x2b, 0x16, 0xbe, 0x58, 0x7d, 0x47, 0xa1, 0xfc, 0x8f, 0xf8, 0xb8, 0xd1, 0x7a, 0xd0, 0x31, 0xce,
    0x45, 0xcb, 0x3a, 0x8f, 0x95, 0x16, 0x04, 0x28, 0xaf, 0xd7, 0xfb, 0xca, 0xbb, 0x4b, 0x40, 0x7e,
};

inline constexpr std::size_t STRIPE = 64;
inline constexpr std::size_t STRIPES_PER_BLOCK = (SECRET_SIZE - STRIPE) / 8;  // 16
inline constexpr std::size_t BLOCK = STRIPE * STRIPES_PER_BLOCK;              // 1024
inline constexpr std::size_t SCRAMBLE_AT = SECRET_SIZE - STRIPE;              // 128
inline constexpr std::size_t LAST_STRIPE_AT = SECRET_SIZE - STRIPE - 7;       // 121
inline constexpr std::size_t MIDSIZE_MAX = 240;

inline constexpr std::uint64_t XXH3_INIT[8] = {P32_3, P64_1, P64_2, P64_3, P64_4, P32_2, P64_5, P32_1};
inline constexpr std::uint32_t XXH32_INIT[4] = {P32_1 + P32_2, P32_2, 0, 0u - P32_1};
inline constexpr std::uint64_t XXH64_INIT[4] = {P64_1 + P64_2, P64_2, 0, 0u - P64_1};

}  // namespace xxh


// What an XXH3 variant does: whole blocks; and a long input's end, its
// last block (whole or not, `last` bytes, 1 to 1024, ending at end, with
// the 64 bytes before end readable): the whole stripes but the last
// unscrambled, then the 64 bytes before end with the secret from byte 121.
struct Xxh3Fns {
    void (*compress)(std::uint64_t* acc, const std::uint8_t* blocks, std::size_t nblocks) noexcept;
    void (*end)(std::uint64_t* acc, const std::uint8_t* end, std::size_t last) noexcept;
};

struct Xxh3 {
    using Word = std::uint64_t;
    static constexpr std::size_t STATE_WORDS = 8, BLOCK = xxh::BLOCK;
    static Dispatch<Xxh3Fns> chosen;
    static const std::span<const Variant<Xxh3Fns>> variants;
    static void compress(Word* acc, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    {
        chosen->compress(acc, blocks, nblocks);
    }
    static void end(Word* acc, const std::uint8_t* end, std::size_t last) noexcept { chosen->end(acc, end, last); }
};

namespace xxh3 {
void compress_portable(std::uint64_t* acc, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_xxh3_portable");
void end_portable(std::uint64_t* acc, const std::uint8_t* end, std::size_t last) noexcept __asm__("qav_xxh3_portable_end");
void compress_sse2(std::uint64_t* acc, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_xxh3_sse2");
void end_sse2(std::uint64_t* acc, const std::uint8_t* end, std::size_t last) noexcept __asm__("qav_xxh3_sse2_end");
void compress_avx2(std::uint64_t* acc, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_xxh3_avx2");
void end_avx2(std::uint64_t* acc, const std::uint8_t* end, std::size_t last) noexcept __asm__("qav_xxh3_avx2_end");
void compress_avx512(std::uint64_t* acc, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_xxh3_avx512");
void end_avx512(std::uint64_t* acc, const std::uint8_t* end, std::size_t last) noexcept __asm__("qav_xxh3_avx512_end");
void compress_neon(std::uint64_t* acc, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_xxh3_neon");
void end_neon(std::uint64_t* acc, const std::uint8_t* end, std::size_t last) noexcept __asm__("qav_xxh3_neon_end");
}  // namespace xxh3

namespace xxh {

QAV_INLINE std::uint32_t xxh32_round(std::uint32_t acc, std::uint32_t in) noexcept
{
    return rotl32(acc + in * P32_2, 13) * P32_1;
}
QAV_INLINE std::uint64_t xxh64_round(std::uint64_t acc, std::uint64_t in) noexcept
{
    return rotl64(acc + in * P64_2, 31) * P64_1;
}

}  // namespace xxh

// XXH32's lanes after whole 16-byte stripes; inlined where it is used, as
// short inputs feel a call.
struct Xxh32 {
    using Word = std::uint32_t;
    static constexpr std::size_t STATE_WORDS = 4, BLOCK = 16;
    static QAV_INLINE void compress(Word* acc, const std::uint8_t* p, std::size_t n) noexcept
    {
        Word v0 = acc[0], v1 = acc[1], v2 = acc[2], v3 = acc[3];
        for (; n > 0; --n, p += 16) {
            v0 = xxh::xxh32_round(v0, load_le32(p));
            v1 = xxh::xxh32_round(v1, load_le32(p + 4));
            v2 = xxh::xxh32_round(v2, load_le32(p + 8));
            v3 = xxh::xxh32_round(v3, load_le32(p + 12));
        }
        acc[0] = v0, acc[1] = v1, acc[2] = v2, acc[3] = v3;
    }
};

// XXH64's lanes after whole 32-byte stripes.
struct Xxh64 {
    using Word = std::uint64_t;
    static constexpr std::size_t STATE_WORDS = 4, BLOCK = 32;
    static QAV_INLINE void compress(Word* acc, const std::uint8_t* p, std::size_t n) noexcept
    {
        Word v0 = acc[0], v1 = acc[1], v2 = acc[2], v3 = acc[3];
        for (; n > 0; --n, p += 32) {
            v0 = xxh::xxh64_round(v0, load_le64(p));
            v1 = xxh::xxh64_round(v1, load_le64(p + 8));
            v2 = xxh::xxh64_round(v2, load_le64(p + 16));
            v3 = xxh::xxh64_round(v3, load_le64(p + 24));
        }
        acc[0] = v0, acc[1] = v1, acc[2] = v2, acc[3] = v3;
    }
};

// The finishing steps and the short inputs, shared by every variant.
namespace xxh {

// XXH32 of `total` bytes, whose lanes have taken every whole stripe, the
// last total % 16 bytes at tail.
QAV_INLINE std::uint32_t xxh32_final(const std::uint32_t* v, std::uint64_t total, const std::uint8_t* tail) noexcept
{
    std::uint32_t h = total >= 16 ? rotl32(v[0], 1) + rotl32(v[1], 7) + rotl32(v[2], 12) + rotl32(v[3], 18) : P32_5;
    h += static_cast<std::uint32_t>(total);
    std::size_t n = static_cast<std::size_t>(total % 16);
    for (; n >= 4; n -= 4, tail += 4)
        h = rotl32(h + load_le32(tail) * P32_3, 17) * P32_4;
    for (; n > 0; --n, ++tail)
        h = rotl32(h + *tail * P32_5, 11) * P32_1;
    h ^= h >> 15;
    h *= P32_2;
    h ^= h >> 13;
    h *= P32_3;
    return h ^ (h >> 16);
}

QAV_INLINE std::uint64_t xxh64_avalanche(std::uint64_t h) noexcept
{
    h ^= h >> 33;
    h *= P64_2;
    h ^= h >> 29;
    h *= P64_3;
    return h ^ (h >> 32);
}

// XXH64 likewise, over 32-byte stripes.
QAV_INLINE std::uint64_t xxh64_final(const std::uint64_t* v, std::uint64_t total, const std::uint8_t* tail) noexcept
{
    std::uint64_t h;
    if (total >= 32) {
        h = rotl64(v[0], 1) + rotl64(v[1], 7) + rotl64(v[2], 12) + rotl64(v[3], 18);
        for (int i = 0; i < 4; ++i)
            h = (h ^ xxh64_round(0, v[i])) * P64_1 + P64_4;
    } else {
        h = P64_5;
    }
    h += total;
    std::size_t n = static_cast<std::size_t>(total % 32);
    for (; n >= 8; n -= 8, tail += 8)
        h = rotl64(h ^ xxh64_round(0, load_le64(tail)), 27) * P64_1 + P64_4;
    if (n >= 4) {
        h = rotl64(h ^ (load_le32(tail) * P64_1), 23) * P64_2 + P64_3;
        n -= 4, tail += 4;
    }
    for (; n > 0; --n, ++tail)
        h = rotl64(h ^ (*tail * P64_5), 11) * P64_1;
    return xxh64_avalanche(h);
}

struct U128 {
    std::uint64_t lo, hi;
};

QAV_INLINE U128 mul128(std::uint64_t a, std::uint64_t b) noexcept
{
#if defined(__SIZEOF_INT128__)
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return {static_cast<std::uint64_t>(p), static_cast<std::uint64_t>(p >> 64)};
#else
    const std::uint64_t lolo = (a & 0xFFFFFFFFu) * (b & 0xFFFFFFFFu), hilo = (a >> 32) * (b & 0xFFFFFFFFu),
                        lohi = (a & 0xFFFFFFFFu) * (b >> 32), hihi = (a >> 32) * (b >> 32);
    const std::uint64_t cross = (lolo >> 32) + (hilo & 0xFFFFFFFFu) + lohi;
    return {(cross << 32) | (lolo & 0xFFFFFFFFu), (hilo >> 32) + (cross >> 32) + hihi};
#endif
}
QAV_INLINE std::uint64_t fold64(std::uint64_t a, std::uint64_t b) noexcept
{
    const U128 p = mul128(a, b);
    return p.lo ^ p.hi;
}

QAV_INLINE std::uint64_t swap64(std::uint64_t v) noexcept { return __builtin_bswap64(v); }
QAV_INLINE std::uint32_t swap32(std::uint32_t v) noexcept { return __builtin_bswap32(v); }

QAV_INLINE std::uint64_t avalanche(std::uint64_t h) noexcept
{
    h ^= h >> 37;
    h *= 0x165667919E3779F9u;
    return h ^ (h >> 32);
}

QAV_INLINE std::uint64_t rrmxmx(std::uint64_t h, std::uint64_t len) noexcept
{
    h ^= rotl64(h, 49) ^ rotl64(h, 24);
    h *= 0x9FB21C651E98DF25u;
    h ^= (h >> 35) + len;
    h *= 0x9FB21C651E98DF25u;
    return h ^ (h >> 28);
}

QAV_INLINE std::uint64_t sec(std::size_t at) noexcept { return load_le64(SECRET + at); }

QAV_INLINE std::uint64_t mix16(const std::uint8_t* p, std::size_t at, std::uint64_t seed = 0) noexcept
{
    return fold64(load_le64(p) ^ (sec(at) + seed), load_le64(p + 8) ^ (sec(at + 8) - seed));
}

// XXH3-64 of n bytes, n from 129 to 240: out of line, so that the
// shorter inputs' calls set up no frame for its loop.
[[gnu::noinline]] inline std::uint64_t xxh3_64_mid(const std::uint8_t* p, std::size_t n) noexcept
{
    std::uint64_t acc = n * P64_1;
    for (std::size_t i = 0; i < 8; ++i)
        acc += mix16(p + 16 * i, 16 * i);
    acc = avalanche(acc);
    for (std::size_t i = 8; i < n / 16; ++i)
        acc += mix16(p + 16 * i, 16 * (i - 8) + 3);
    acc += mix16(p + n - 16, 136 - 17);
    return avalanche(acc);
}

// XXH3-64 of n bytes, n at most 240.
QAV_INLINE std::uint64_t xxh3_64_short(const std::uint8_t* p, std::size_t n) noexcept
{
    const std::uint64_t len = n;
    if (n > 128)
        return xxh3_64_mid(p, n);
    if (n > 16) {
        // Each product folded and added as it comes (the empty asm keeps
        // each in one register), the end reached from its own pointer:
        // fewer registers live, none to save on the way in.
        std::uint64_t acc = len * P64_1;
        const std::uint8_t* const e = p + n;
        const auto add = [&acc](const std::uint8_t* q, std::size_t at) {
            std::uint64_t v = mix16(q, at);
            __asm__("" : "+r"(v));
            acc += v;
        };
        if (n > 32) {
            if (n > 64) {
                if (n > 96) {
                    add(p + 48, 96);
                    add(e - 64, 112);
                }
                add(p + 32, 64);
                add(e - 48, 80);
            }
            add(p + 16, 32);
            add(e - 32, 48);
        }
        add(p, 0);
        add(e - 16, 16);
        return avalanche(acc);
    }
    if (n > 8) {
        const std::uint64_t lo = load_le64(p) ^ (sec(24) ^ sec(32));
        const std::uint64_t hi = load_le64(p + n - 8) ^ (sec(40) ^ sec(48));
        return avalanche(len + swap64(lo) + hi + fold64(lo, hi));
    }
    if (n >= 4) {
        const std::uint64_t in = load_le32(p + n - 4) + (std::uint64_t{load_le32(p)} << 32);
        return rrmxmx(in ^ (sec(8) ^ sec(16)), len);
    }
    if (n > 0) {
        const std::uint32_t c = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[n >> 1]} << 24) | p[n - 1] |
                                static_cast<std::uint32_t>(n << 8);
        return xxh64_avalanche(c ^ std::uint64_t{load_le32(SECRET) ^ load_le32(SECRET + 4)});
    }
    return xxh64_avalanche(sec(56) ^ sec(64));
}

QAV_INLINE void mix32(U128& acc, const std::uint8_t* a, const std::uint8_t* b, std::size_t at,
                      std::uint64_t seed = 0) noexcept
{
    acc.lo += mix16(a, at, seed);
    acc.lo ^= load_le64(b) + load_le64(b + 8);
    acc.hi += mix16(b, at + 16, seed);
    acc.hi ^= load_le64(a) + load_le64(a + 8);
}

QAV_INLINE U128 xxh128_mid_end(U128 acc, std::uint64_t len) noexcept
{
    const std::uint64_t lo = acc.lo + acc.hi;
    const std::uint64_t hi = acc.lo * P64_1 + acc.hi * P64_4 + len * P64_2;
    return {avalanche(lo), 0 - avalanche(hi)};
}

// XXH3-128 of n bytes, n from 129 to 240, out of line likewise.
[[gnu::noinline]] inline U128 xxh3_128_mid(const std::uint8_t* p, std::size_t n) noexcept
{
    U128 acc{n * P64_1, 0};
    for (std::size_t i = 0; i < 4; ++i)
        mix32(acc, p + 32 * i, p + 32 * i + 16, 32 * i);
    acc.lo = avalanche(acc.lo);
    acc.hi = avalanche(acc.hi);
    for (std::size_t i = 4; i < n / 32; ++i)
        mix32(acc, p + 32 * i, p + 32 * i + 16, 3 + 32 * (i - 4));
    mix32(acc, p + n - 16, p + n - 32, 136 - 17 - 16, 0);
    return xxh128_mid_end(acc, n);
}

// XXH3-128 of n bytes, n at most 240.
QAV_INLINE U128 xxh3_128_short(const std::uint8_t* p, std::size_t n) noexcept
{
    const std::uint64_t len = n;
    if (n > 128)
        return xxh3_128_mid(p, n);
    if (n > 16) {
        U128 acc{len * P64_1, 0};
        if (n > 32) {
            if (n > 64) {
                if (n > 96)
                    mix32(acc, p + 48, p + n - 64, 96);
                mix32(acc, p + 32, p + n - 48, 64);
            }
            mix32(acc, p + 16, p + n - 32, 32);
        }
        mix32(acc, p, p + n - 16, 0);
        return xxh128_mid_end(acc, len);
    }
    if (n > 8) {
        const std::uint64_t flip_lo = sec(32) ^ sec(40), flip_hi = sec(48) ^ sec(56);
        const std::uint64_t in_lo = load_le64(p);
        std::uint64_t in_hi = load_le64(p + n - 8);
        U128 m = mul128(in_lo ^ in_hi ^ flip_lo, P64_1);
        m.lo += (len - 1) << 54;
        in_hi ^= flip_hi;
        m.hi += in_hi + (in_hi & 0xFFFFFFFFu) * (P32_2 - 1);
        m.lo ^= swap64(m.hi);
        U128 h = mul128(m.lo, P64_2);
        h.hi += m.hi * P64_2;
        return {avalanche(h.lo), avalanche(h.hi)};
    }
    if (n >= 4) {
        const std::uint64_t in = load_le32(p) + (std::uint64_t{load_le32(p + n - 4)} << 32);
        U128 m = mul128(in ^ (sec(16) ^ sec(24)), P64_1 + (len << 2));
        m.hi += m.lo << 1;
        m.lo ^= m.hi >> 3;
        m.lo ^= m.lo >> 35;
        m.lo *= 0x9FB21C651E98DF25u;
        m.lo ^= m.lo >> 28;
        return {m.lo, avalanche(m.hi)};
    }
    if (n > 0) {
        const std::uint32_t lo = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[n >> 1]} << 24) | p[n - 1] |
                                 static_cast<std::uint32_t>(n << 8);
        const std::uint32_t hi = rotl32(swap32(lo), 13);
        return {xxh64_avalanche(lo ^ std::uint64_t{load_le32(SECRET) ^ load_le32(SECRET + 4)}),
                xxh64_avalanche(hi ^ std::uint64_t{load_le32(SECRET + 8) ^ load_le32(SECRET + 12)})};
    }
    return {xxh64_avalanche(sec(64) ^ sec(72)), xxh64_avalanche(sec(80) ^ sec(88))};
}

inline std::uint64_t merge_accs(const std::uint64_t* acc, std::size_t at, std::uint64_t start) noexcept
{
    for (std::size_t i = 0; i < 4; ++i)
        start += fold64(acc[2 * i] ^ sec(at + 16 * i), acc[2 * i + 1] ^ sec(at + 16 * i + 8));
    return avalanche(start);
}

inline std::uint64_t xxh3_64_merge(const std::uint64_t* acc, std::uint64_t len) noexcept
{
    return merge_accs(acc, 11, len * P64_1);
}
inline U128 xxh3_128_merge(const std::uint64_t* acc, std::uint64_t len) noexcept
{
    return {merge_accs(acc, 11, len * P64_1), merge_accs(acc, SECRET_SIZE - 64 - 11, ~(len * P64_2))};
}

}  // namespace xxh

}  // namespace qav::engine
