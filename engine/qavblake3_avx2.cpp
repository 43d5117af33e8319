// BLAKE3 ("BLAKE3: one function, fast everywhere", 2020) hash_many on AVX2:
// eight inputs at once, the rounds of qavblake3_rounds.h on YMM registers,
// rotating as the SSE4.1 form does. The message is loaded half a block per
// input and transposed 8 by 8.
#include "qavblake3.h"

#if defined(QAV_X86)

#include "qavblake3_rounds.h"
#include "qavintrin.h"

namespace qav::engine::blake3 {
namespace {

// Rows r[0..7] become columns: 4 by 4 within each 128-bit half, then the
// halves exchanged.
QAV_INLINE void transpose(__m256i* r) noexcept
{
    __m256i t[8], s[8];
    for (int k = 0; k < 8; k += 2) {
        t[k] = _mm256_unpacklo_epi32(r[k], r[k + 1]);
        t[k + 1] = _mm256_unpackhi_epi32(r[k], r[k + 1]);
    }
    for (int k = 0; k < 8; k += 4) {
        s[k] = _mm256_unpacklo_epi64(t[k], t[k + 2]);
        s[k + 1] = _mm256_unpackhi_epi64(t[k], t[k + 2]);
        s[k + 2] = _mm256_unpacklo_epi64(t[k + 1], t[k + 3]);
        s[k + 3] = _mm256_unpackhi_epi64(t[k + 1], t[k + 3]);
    }
    for (int j = 0; j < 4; ++j) {
        r[j] = _mm256_permute2x128_si256(s[j], s[4 + j], 0x20);
        r[4 + j] = _mm256_permute2x128_si256(s[j], s[4 + j], 0x31);
    }
}

struct Avx2Ops {
    using V = __m256i;
    static constexpr std::size_t LANES = 8;
    static constexpr std::size_t FEWEST = 5;
    static QAV_INLINE V add(V a, V b) noexcept { return _mm256_add_epi32(a, b); }
    static QAV_INLINE V xor_(V a, V b) noexcept { return _mm256_xor_si256(a, b); }
    template <int S>
    static QAV_INLINE V rotr(V x) noexcept
    {
        if constexpr (S == 16)
            return _mm256_shuffle_epi8(x, _mm256_set_epi8(13, 12, 15, 14, 9, 8, 11, 10, 5, 4, 7, 6, 1, 0, 3, 2, 13, 12,
                                                          15, 14, 9, 8, 11, 10, 5, 4, 7, 6, 1, 0, 3, 2));
        else if constexpr (S == 8)
            return _mm256_shuffle_epi8(x, _mm256_set_epi8(12, 15, 14, 13, 8, 11, 10, 9, 4, 7, 6, 5, 0, 3, 2, 1, 12, 15,
                                                          14, 13, 8, 11, 10, 9, 4, 7, 6, 5, 0, 3, 2, 1));
        else
            return _mm256_or_si256(_mm256_srli_epi32(x, S), _mm256_slli_epi32(x, 32 - S));
    }
    static QAV_INLINE V set1(std::uint32_t w) noexcept { return _mm256_set1_epi32(static_cast<int>(w)); }
    static QAV_INLINE V load(const std::uint32_t* p) noexcept
    {
        return _mm256_loadu_si256(reinterpret_cast<const V*>(p));
    }
    static QAV_INLINE V load(const std::uint8_t* p) noexcept { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static QAV_INLINE void prefetch(const std::uint8_t* p) noexcept
    {
        _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
    }
    static QAV_INLINE void message(V (&m)[16], const std::uint8_t* const (&in)[LANES], std::size_t offset) noexcept
    {
        for (int q = 0; q < 2; ++q) {
            for (std::size_t i = 0; i < LANES; ++i)
                m[8 * q + i] = load(in[i] + offset + 32 * q);
            transpose(m + 8 * q);
        }
    }
    static QAV_INLINE void store(V (&h)[8], std::uint8_t* out, std::size_t used) noexcept
    {
        transpose(h);
        for (std::size_t i = 0; i < used; ++i)
            _mm256_storeu_si256(reinterpret_cast<V*>(out + OUT_BYTES * i), h[i]);
    }
};

}  // namespace

// Five to seven inputs left over take a pass of eight, fewer the SSE4.1 form.
void hash_many_avx2(const std::uint8_t* input, std::size_t n, std::size_t blocks, const std::uint32_t key[8],
                    std::uint64_t counter, bool increment, std::uint8_t flags, std::uint8_t flags_start,
                    std::uint8_t flags_end, std::uint8_t* out) noexcept
{
    hash_many<Avx2Ops, hash_many_sse41>(input, n, blocks, key, counter, increment, flags, flags_start, flags_end, out);
}

}  // namespace qav::engine::blake3

#endif  // the architecture
