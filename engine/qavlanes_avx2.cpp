// The AVX2 lane variants, eight lanes to a YMM register: MD5 (RFC 1321) in
// eight lanes and in sixteen (two vectors interleaved), SHA-1 and SHA-256
// (FIPS 180-4; SHA-256's also serve SHA-224) in eight. Message i is in
// lane i. MD5 and SHA-1 are kept for compatibility and integrity checks,
// not for security.
#include "qavlanes.h"
#include "qavsha2.h"

#if defined(QAV_X86)

#include "qavintrin.h"
#include "qavlanes_rounds.h"

namespace qav::engine {
namespace {

// The lane variants' word operations on AVX2: eight lanes in a YMM
// register. AVX2 has no rotate, so each is two shifts and an OR.
struct Avx2Lanes {
    using V = __m256i;
    static constexpr std::size_t LANES = 8;
    static QAV_INLINE V load(const std::uint32_t* p) noexcept { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static QAV_INLINE void store(std::uint32_t* p, V v) noexcept { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static QAV_INLINE V set1(std::uint32_t x) noexcept { return _mm256_set1_epi32(static_cast<int>(x)); }
    static QAV_INLINE V add(V a, V b) noexcept { return _mm256_add_epi32(a, b); }
    static QAV_INLINE V xor2(V a, V b) noexcept { return _mm256_xor_si256(a, b); }
    static QAV_INLINE V xor3(V x, V y, V z) noexcept { return _mm256_xor_si256(_mm256_xor_si256(x, y), z); }
    static QAV_INLINE V parity(V x, V y, V z) noexcept { return _mm256_xor_si256(_mm256_xor_si256(y, z), x); }
    // z ^ (x & (y ^ z)): only the AND and the XOR wait on x, the newest word.
    static QAV_INLINE V choose(V x, V y, V z) noexcept
    {
        return _mm256_xor_si256(z, _mm256_and_si256(x, _mm256_xor_si256(y, z)));
    }
    static QAV_INLINE V majority(V x, V y, V z) noexcept
    {
        return _mm256_or_si256(_mm256_and_si256(y, z), _mm256_and_si256(x, _mm256_or_si256(y, z)));
    }
    static QAV_INLINE V md5_i(V x, V y, V z) noexcept
    {
        return _mm256_xor_si256(y, _mm256_or_si256(x, _mm256_xor_si256(z, _mm256_set1_epi32(-1))));
    }
    template <int N>
    static QAV_INLINE V rol(V x) noexcept
    {
        return _mm256_or_si256(_mm256_slli_epi32(x, N), _mm256_srli_epi32(x, 32 - N));
    }
    template <int N>
    static QAV_INLINE V ror(V x) noexcept
    {
        return _mm256_or_si256(_mm256_srli_epi32(x, N), _mm256_slli_epi32(x, 32 - N));
    }
    template <int N>
    static QAV_INLINE V shr(V x) noexcept { return _mm256_srli_epi32(x, N); }

    // X[j], lane i = word j of lane i's block: for each half block, one load
    // a lane, a 4 x 4 transpose of words within each 128-bit chunk by
    // unpacks, then the chunks paired across.
    template <bool BIG>
    static QAV_INLINE void words(V (&X)[16], const std::uint8_t* const* blocks, std::size_t offset) noexcept
    {
        for (int half = 0; half < 2; ++half) {
            V r[8];
            for (int i = 0; i < 8; ++i) {
                r[i] = _mm256_loadu_si256(reinterpret_cast<const V*>(blocks[i] + offset + 32 * half));
                if constexpr (BIG)
                    r[i] = _mm256_shuffle_epi8(r[i], _mm256_set_epi32(0x0C0D0E0F, 0x08090A0B, 0x04050607, 0x00010203,
                                                                      0x0C0D0E0F, 0x08090A0B, 0x04050607, 0x00010203));
            }
            V b[2][4];
            for (int g = 0; g < 2; ++g) {
                const V a0 = _mm256_unpacklo_epi32(r[4 * g], r[4 * g + 1]);
                const V a1 = _mm256_unpackhi_epi32(r[4 * g], r[4 * g + 1]);
                const V a2 = _mm256_unpacklo_epi32(r[4 * g + 2], r[4 * g + 3]);
                const V a3 = _mm256_unpackhi_epi32(r[4 * g + 2], r[4 * g + 3]);
                b[g][0] = _mm256_unpacklo_epi64(a0, a2);
                b[g][1] = _mm256_unpackhi_epi64(a0, a2);
                b[g][2] = _mm256_unpacklo_epi64(a1, a3);
                b[g][3] = _mm256_unpackhi_epi64(a1, a3);
            }
            for (int k = 0; k < 4; ++k) {
                X[8 * half + k] = _mm256_permute2x128_si256(b[0][k], b[1][k], 0x20);
                X[8 * half + 4 + k] = _mm256_permute2x128_si256(b[0][k], b[1][k], 0x31);
            }
        }
    }
};

}  // namespace

void md5::lanes_avx2(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
{
    md5_lanes<Avx2Lanes>(states, blocks, nblocks);
}

void md5::lanes_avx2x2(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
{
    md5_lanes<Pair<Avx2Lanes>>(states, blocks, nblocks);
}

void sha1::lanes_avx2(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
{
    sha1_lanes<Avx2Lanes>(states, blocks, nblocks);
}

void sha256::lanes_avx2(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
{
    sha256_lanes<Avx2Lanes>(states, blocks, SHA256_K, nblocks);
}

}  // namespace qav::engine

#endif  // the architecture
