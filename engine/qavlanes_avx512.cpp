// The AVX-512 lane variants, sixteen lanes to a ZMM register: MD5 (RFC
// 1321) in sixteen lanes and in 32 (two vectors interleaved), SHA-1 and
// SHA-256 (FIPS 180-4; SHA-256's also serve SHA-224) in sixteen. Message i
// is in lane i. MD5 and SHA-1 are kept for compatibility and integrity
// checks, not for security.
#include "qavlanes.h"
#include "qavsha2.h"

#if defined(QAV_X86)

#include "qavintrin.h"
#include "qavlanes_rounds.h"

namespace qav::engine {
namespace {

// The lane variants' word operations on AVX-512 (F, BW): sixteen lanes in
// a ZMM register. vpternlogd makes each three-input function of the rounds
// one instruction and vprold rotates in one.
struct Avx512Lanes {
    using V = __m512i;
    static constexpr std::size_t LANES = 16;
    static QAV_INLINE V load(const std::uint32_t* p) noexcept { return _mm512_loadu_si512(p); }
    static QAV_INLINE void store(std::uint32_t* p, V v) noexcept { _mm512_storeu_si512(p, v); }
    static QAV_INLINE V set1(std::uint32_t x) noexcept { return _mm512_set1_epi32(static_cast<int>(x)); }
    static QAV_INLINE V add(V a, V b) noexcept { return _mm512_add_epi32(a, b); }
    static QAV_INLINE V xor2(V a, V b) noexcept { return _mm512_xor_si512(a, b); }
    // Truth tables over (x, y, z) = (0xF0, 0xCC, 0xAA).
    static QAV_INLINE V xor3(V x, V y, V z) noexcept { return _mm512_ternarylogic_epi32(x, y, z, 0x96); }
    static QAV_INLINE V parity(V x, V y, V z) noexcept { return _mm512_ternarylogic_epi32(x, y, z, 0x96); }
    static QAV_INLINE V choose(V x, V y, V z) noexcept { return _mm512_ternarylogic_epi32(x, y, z, 0xCA); }
    static QAV_INLINE V majority(V x, V y, V z) noexcept { return _mm512_ternarylogic_epi32(x, y, z, 0xE8); }
    static QAV_INLINE V md5_i(V x, V y, V z) noexcept { return _mm512_ternarylogic_epi32(x, y, z, 0x39); }
    template <int N>
    static QAV_INLINE V rol(V x) noexcept { return _mm512_rol_epi32(x, N); }
    template <int N>
    static QAV_INLINE V ror(V x) noexcept { return _mm512_ror_epi32(x, N); }
    template <int N>
    static QAV_INLINE V shr(V x) noexcept { return _mm512_srli_epi32(x, N); }

    // X[j], lane i = word j of lane i's block at blocks[i] + offset: one
    // load a lane, then a 16 x 16 transpose of words (4 x 4 within each
    // 128-bit chunk by unpacks, then of the chunks by shuffles).
    template <bool BIG>
    static QAV_INLINE void words(V (&X)[16], const std::uint8_t* const* blocks, std::size_t offset) noexcept
    {
        V r[16];
        for (int i = 0; i < 16; ++i) {
            r[i] = _mm512_loadu_si512(blocks[i] + offset);
            if constexpr (BIG)
                r[i] = _mm512_shuffle_epi8(r[i], _mm512_set4_epi32(0x0C0D0E0F, 0x08090A0B, 0x04050607, 0x00010203));
        }
        V b[4][4];  // b[g][k], chunk c: word 4c + k of lanes 4g to 4g + 3
        for (int g = 0; g < 4; ++g) {
            const V a0 = _mm512_unpacklo_epi32(r[4 * g], r[4 * g + 1]);
            const V a1 = _mm512_unpackhi_epi32(r[4 * g], r[4 * g + 1]);
            const V a2 = _mm512_unpacklo_epi32(r[4 * g + 2], r[4 * g + 3]);
            const V a3 = _mm512_unpackhi_epi32(r[4 * g + 2], r[4 * g + 3]);
            b[g][0] = _mm512_unpacklo_epi64(a0, a2);
            b[g][1] = _mm512_unpackhi_epi64(a0, a2);
            b[g][2] = _mm512_unpacklo_epi64(a1, a3);
            b[g][3] = _mm512_unpackhi_epi64(a1, a3);
        }
        for (int k = 0; k < 4; ++k) {
            const V p0 = _mm512_shuffle_i32x4(b[0][k], b[1][k], 0x44);
            const V p1 = _mm512_shuffle_i32x4(b[0][k], b[1][k], 0xEE);
            const V p2 = _mm512_shuffle_i32x4(b[2][k], b[3][k], 0x44);
            const V p3 = _mm512_shuffle_i32x4(b[2][k], b[3][k], 0xEE);
            X[k] = _mm512_shuffle_i32x4(p0, p2, 0x88);
            X[4 + k] = _mm512_shuffle_i32x4(p0, p2, 0xDD);
            X[8 + k] = _mm512_shuffle_i32x4(p1, p3, 0x88);
            X[12 + k] = _mm512_shuffle_i32x4(p1, p3, 0xDD);
        }
    }
};

}  // namespace

void md5::lanes_avx512(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
{
    md5_lanes<Avx512Lanes>(states, blocks, nblocks);
}

void md5::lanes_avx512x2(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
{
    md5_lanes<Pair<Avx512Lanes>>(states, blocks, nblocks);
}

void sha1::lanes_avx512(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
{
    sha1_lanes<Avx512Lanes>(states, blocks, nblocks);
}

void sha256::lanes_avx512(std::uint32_t* const* states, const std::uint8_t* const* blocks,
                          std::size_t nblocks) noexcept
{
    sha256_lanes<Avx512Lanes>(states, blocks, SHA256_K, nblocks);
}

}  // namespace qav::engine

#endif  // the architecture
