// Hex digits with SSSE3's byte shuffle: one pshufb looks up 16 digits.
// The text of a digest of a length known when it is compiled is written
// out in full (hex_of), with no loop and no test of the length: a short
// call feels both (QAVDigest's SHA-224 of 64 bytes took about 6 ns less
// so, on Zen 5).
#pragma once

#include "qavhex.h"

#if defined(__SSE2__)

#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace qav::hex {

// The digits of v's 16 bytes: the first 16 and the last 16.
__attribute__((target("ssse3"))) QAV_INLINE void digits16_lut(__m128i v, __m128i lut, __m128i& first,
                                                             __m128i& last) noexcept
{
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i hi = _mm_shuffle_epi8(lut, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
    const __m128i lo = _mm_shuffle_epi8(lut, _mm_and_si128(v, nibble));
    first = _mm_unpacklo_epi8(hi, lo);
    last = _mm_unpackhi_epi8(hi, lo);
}

// Each 32-bit or 64-bit lane's bytes reversed.
template <class Word>
__attribute__((target("ssse3"))) QAV_INLINE __m128i reversed(__m128i v) noexcept
{
    return _mm_shuffle_epi8(v, sizeof(Word) == 4 ? _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                                                 : _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8));
}

// Words i on of the state, each word's bytes in order where BIG.
template <class Word, bool BIG>
__attribute__((target("ssse3"))) QAV_INLINE __m128i vector_of(const Word* state, std::size_t words,
                                                             std::size_t i) noexcept
{
    const __m128i v = lanes(state, words, i);
    return BIG ? reversed<Word>(v) : v;
}

// The 2N digits of the N bytes at p (16, 12 or 4), each word's bytes
// reversed where BIG. The words that hold those bytes are read, no more.
template <class Word, std::size_t N, bool BIG>
__attribute__((target("ssse3"))) QAV_INLINE void hex_chunk(const unsigned char* p, __m128i lut, char* out) noexcept
{
    static_assert(N == 16 || N == 12 || N == 4, "a digest length this does not write");
    constexpr std::size_t READ = (N + sizeof(Word) - 1) / sizeof(Word) * sizeof(Word);
    __m128i v;
    if constexpr (READ == 16) {
        v = load16(p);
    } else if constexpr (READ == 12) {
        std::int32_t last;
        std::memcpy(&last, p + 8, 4);
        v = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                         _mm_slli_si128(_mm_cvtsi32_si128(last), 8));
    } else if constexpr (READ == 8) {
        v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    } else {
        std::int32_t only;
        std::memcpy(&only, p, 4);
        v = _mm_cvtsi32_si128(only);
    }
    if constexpr (BIG)
        v = reversed<Word>(v);
    __m128i first, last;
    digits16_lut(v, lut, first, last);
    store_digits(out, first, last, N);
}

template <class Word, std::size_t DIGEST, bool BIG, std::size_t... I>
__attribute__((target("ssse3"))) QAV_INLINE void hex_chunks(const Word* state, char* out,
                                                           std::index_sequence<I...>) noexcept
{
    const __m128i lut = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f');
    const auto* bytes = reinterpret_cast<const unsigned char*>(state);
    (hex_chunk<Word, (DIGEST - 16 * I < 16 ? DIGEST - 16 * I : 16), BIG>(bytes + 16 * I, lut, out + 32 * I), ...);
}

// The 2 DIGEST lower-case hex digits of the state's first DIGEST bytes,
// each word's bytes in order where BIG (a big-endian engine's words).
template <class Word, std::size_t DIGEST, bool BIG>
__attribute__((target("ssse3"))) void hex_of(const Word* state, char* out) noexcept
{
    hex_chunks<Word, DIGEST, BIG>(state, out, std::make_index_sequence<(DIGEST + 15) / 16>{});
}

// SHA-1's text (QAV_SHA) of the state's first five words: groups of eight
// upper-case digits, a blank between; each word's bytes in order where BIG.
// One pshufb looks up 16 digits, three place the groups and blanks.
template <class Word, bool BIG>
__attribute__((target("ssse3"))) void groups_of(const Word* state, std::size_t words, char* out) noexcept
{
    constexpr char Z = static_cast<char>(0x80);  // a shuffle index that gives 0
    const __m128i lut = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
    __m128i d0, d1, d2, unused;
    digits16_lut(vector_of<Word, BIG>(state, words, 0), lut, d0, d1);  // digits 0-31
    digits16_lut(vector_of<Word, BIG>(state, words, 4), lut, d2, unused);  // digits 32-39
    // Digits 0-7, a blank, 8-14 | 15, a blank, 16-23, a blank, 24-28 |
    // 25-31, a blank, 32-39, stored from 32 on.
    const __m128i o0 = _mm_or_si128(_mm_shuffle_epi8(d0, _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, Z, 8, 9, 10, 11, 12, 13, 14)),
                                    _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, ' ', 0, 0, 0, 0, 0, 0, 0));
    const __m128i o1 = _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(d0, _mm_setr_epi8(15, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z)),
                     _mm_shuffle_epi8(d1, _mm_setr_epi8(Z, Z, 0, 1, 2, 3, 4, 5, 6, 7, Z, 8, 9, 10, 11, 12))),
        _mm_setr_epi8(0, ' ', 0, 0, 0, 0, 0, 0, 0, 0, ' ', 0, 0, 0, 0, 0));
    const __m128i o2 = _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(d1, _mm_setr_epi8(9, 10, 11, 12, 13, 14, 15, Z, Z, Z, Z, Z, Z, Z, Z, Z)),
                     _mm_shuffle_epi8(d2, _mm_setr_epi8(Z, Z, Z, Z, Z, Z, Z, Z, 0, 1, 2, 3, 4, 5, 6, 7))),
        _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, ' ', 0, 0, 0, 0, 0, 0, 0, 0));
    store16(out, o0);
    store16(out + 16, o1);
    store_last12(out, o2);
}

}  // namespace qav::hex

#endif
