// BLAKE3 ("BLAKE3: one function, fast everywhere", 2020) hash_many on
// SSE4.1: four inputs at once, the rounds of qavblake3_rounds.h on XMM
// registers. The rotations by 16 and 8 are byte shuffles, the others two
// shifts and an OR.
#include "qavblake3.h"

#if defined(QAV_X86)

#include "qavblake3_rounds.h"
#include "qavintrin.h"

namespace qav::engine::blake3 {
namespace {

// Rows a..d become columns.
QAV_INLINE void transpose(__m128i& a, __m128i& b, __m128i& c, __m128i& d) noexcept
{
    const __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpackhi_epi32(a, b);
    const __m128i t2 = _mm_unpacklo_epi32(c, d), t3 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(t0, t2);
    b = _mm_unpackhi_epi64(t0, t2);
    c = _mm_unpacklo_epi64(t1, t3);
    d = _mm_unpackhi_epi64(t1, t3);
}

struct Sse41Ops {
    using V = __m128i;
    static constexpr std::size_t LANES = 4;
    static constexpr std::size_t FEWEST = 2;
    static QAV_INLINE V add(V a, V b) noexcept { return _mm_add_epi32(a, b); }
    static QAV_INLINE V xor_(V a, V b) noexcept { return _mm_xor_si128(a, b); }
    template <int S>
    static QAV_INLINE V rotr(V x) noexcept
    {
        if constexpr (S == 16)
            return _mm_shuffle_epi8(x, _mm_set_epi8(13, 12, 15, 14, 9, 8, 11, 10, 5, 4, 7, 6, 1, 0, 3, 2));
        else if constexpr (S == 8)
            return _mm_shuffle_epi8(x, _mm_set_epi8(12, 15, 14, 13, 8, 11, 10, 9, 4, 7, 6, 5, 0, 3, 2, 1));
        else
            return _mm_or_si128(_mm_srli_epi32(x, S), _mm_slli_epi32(x, 32 - S));
    }
    static QAV_INLINE V set1(std::uint32_t w) noexcept { return _mm_set1_epi32(static_cast<int>(w)); }
    static QAV_INLINE V load(const std::uint32_t* p) noexcept { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static QAV_INLINE V load(const std::uint8_t* p) noexcept { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static QAV_INLINE void prefetch(const std::uint8_t* p) noexcept
    {
        _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
    }
    static QAV_INLINE void message(V (&m)[16], const std::uint8_t* const (&in)[LANES], std::size_t offset) noexcept
    {
        for (int q = 0; q < 4; ++q) {
            for (std::size_t i = 0; i < LANES; ++i)
                m[4 * q + i] = load(in[i] + offset + 16 * q);
            transpose(m[4 * q], m[4 * q + 1], m[4 * q + 2], m[4 * q + 3]);
        }
    }
    static QAV_INLINE void store(V (&h)[8], std::uint8_t* out, std::size_t used) noexcept
    {
        transpose(h[0], h[1], h[2], h[3]);
        transpose(h[4], h[5], h[6], h[7]);
        for (std::size_t i = 0; i < used; ++i) {
            _mm_storeu_si128(reinterpret_cast<V*>(out + OUT_BYTES * i), h[i]);
            _mm_storeu_si128(reinterpret_cast<V*>(out + OUT_BYTES * i + 16), h[4 + i]);
        }
    }
};

}  // namespace

// Two or three inputs left over take a pass of four, one the portable form.
void hash_many_sse41(const std::uint8_t* input, std::size_t n, std::size_t blocks, const std::uint32_t key[8],
                     std::uint64_t counter, bool increment, std::uint8_t flags, std::uint8_t flags_start,
                     std::uint8_t flags_end, std::uint8_t* out) noexcept
{
    hash_many<Sse41Ops, hash_many_portable>(input, n, blocks, key, counter, increment, flags, flags_start, flags_end,
                                            out);
}

}  // namespace qav::engine::blake3

#endif  // the architecture
