// BLAKE3 ("BLAKE3: one function, fast everywhere", 2020) hash_many on
// AVX-512: sixteen inputs at once, the rounds of qavblake3_rounds.h on ZMM
// registers, every rotation one vprord. Each input's block is one load, and
// the sixteen are transposed 16 by 16.
#include "qavblake3.h"

#if defined(QAV_X86)

#include "qavblake3_rounds.h"
#include "qavintrin.h"

namespace qav::engine::blake3 {
namespace {

// Rows r[0..15] become columns: 4 by 4 within each 128-bit quarter, then
// the quarters 4 by 4.
QAV_INLINE void transpose(__m512i* r) noexcept
{
    __m512i t[16], s[16];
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
        const __m512i p = _mm512_shuffle_i32x4(s[j], s[4 + j], 0x44), q = _mm512_shuffle_i32x4(s[j], s[4 + j], 0xEE);
        const __m512i u = _mm512_shuffle_i32x4(s[8 + j], s[12 + j], 0x44),
                      w = _mm512_shuffle_i32x4(s[8 + j], s[12 + j], 0xEE);
        r[j] = _mm512_shuffle_i32x4(p, u, 0x88);
        r[4 + j] = _mm512_shuffle_i32x4(p, u, 0xDD);
        r[8 + j] = _mm512_shuffle_i32x4(q, w, 0x88);
        r[12 + j] = _mm512_shuffle_i32x4(q, w, 0xDD);
    }
}

struct Avx512Ops {
    using V = __m512i;
    static constexpr std::size_t LANES = 16;
    static constexpr std::size_t FEWEST = 9;
    static QAV_INLINE V add(V a, V b) noexcept { return _mm512_add_epi32(a, b); }
    static QAV_INLINE V xor_(V a, V b) noexcept { return _mm512_xor_si512(a, b); }
    template <int S>
    static QAV_INLINE V rotr(V x) noexcept
    {
        return _mm512_ror_epi32(x, S);
    }
    static QAV_INLINE V set1(std::uint32_t w) noexcept { return _mm512_set1_epi32(static_cast<int>(w)); }
    static QAV_INLINE V load(const void* p) noexcept { return _mm512_loadu_si512(p); }
    static QAV_INLINE void prefetch(const std::uint8_t* p) noexcept
    {
        _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
    }
    static QAV_INLINE void message(V (&m)[16], const std::uint8_t* const (&in)[LANES], std::size_t offset) noexcept
    {
        for (std::size_t i = 0; i < LANES; ++i)
            m[i] = load(in[i] + offset);
        transpose(m);
    }
    // Rows h[0..7] of sixteen words: column c (input c's chaining value) to
    // out + 32 c, for the first `used`.
    static QAV_INLINE void store(const V (&h)[8], std::uint8_t* out, std::size_t used) noexcept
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
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + OUT_BYTES * (12 + j)),
                                _mm512_extracti64x4_epi64(q, 1));
        }
        if (dst != out)
            for (std::size_t i = 0; i < used * OUT_BYTES; ++i)
                out[i] = all[i];
    }
};

}  // namespace

// Nine to fifteen inputs left over take a pass of sixteen, fewer the AVX2
// form.
void hash_many_avx512(const std::uint8_t* input, std::size_t n, std::size_t blocks, const std::uint32_t key[8],
                      std::uint64_t counter, bool increment, std::uint8_t flags, std::uint8_t flags_start,
                      std::uint8_t flags_end, std::uint8_t* out) noexcept
{
    hash_many<Avx512Ops, hash_many_avx2>(input, n, blocks, key, counter, increment, flags, flags_start, flags_end,
                                         out);
}

}  // namespace qav::engine::blake3

#endif  // the architecture
