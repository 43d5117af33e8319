// The digest texts' vector code, kept apart from qavtext.h because every
// Merkle-Damgard digest inlines it: hex digits in SSE2 vectors (SSE2 is
// part of every x86-64 CPU), and the forms with SSSE3's byte shuffle.
#pragma once

#include "qavtext.h"
#include "engine/qavbytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace qav::hex {

// SSE2 is part of every x86-64 CPU. 16 bytes become 32 digits in two
// vectors, stored whole: the copy into the result then forwards from them,
// where byte or 2-byte stores would stall it.

// The 32 digits of the 16 bytes in v, first and last 16; `letter` is 'a' or 'A'.
QAV_INLINE void digits16(__m128i v, char letter, __m128i& first, __m128i& last) noexcept
{
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
    const __m128i lo = _mm_and_si128(v, nibble);
    // A nibble n is '0' + n, or the letter + n - 10 above 9.
    const __m128i above9 = _mm_set1_epi8(static_cast<char>(letter - '0' - 10));
    auto digits = [&](__m128i n) {
        const __m128i add = _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), above9);
        return _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')), add);
    };
    first = digits(_mm_unpacklo_epi8(hi, lo));
    last = digits(_mm_unpackhi_epi8(hi, lo));
}

inline __m128i load16(const void* p) noexcept { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store16(char* p, __m128i v) noexcept { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Each 32-bit or 64-bit lane's bytes reversed: a big-endian word's bytes in order.
inline __m128i swap_bytes16(__m128i v) noexcept { return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)); }
inline __m128i bswap32(__m128i v) noexcept
{
    return swap_bytes16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1));
}
inline __m128i bswap64(__m128i v) noexcept
{
    return swap_bytes16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B));
}

// Bytes of a where the mask's bytes are set, else of b.
inline __m128i pick(__m128i mask, __m128i a, __m128i b) noexcept
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// The 2n digits of n bytes (16, 12 or 4) at out.
inline void store_digits(char* out, __m128i first, __m128i last, std::size_t n) noexcept
{
    if (n >= 8)
        store16(out, first);
    else
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), first);
    if (n == 16)
        store16(out + 16, last);
    else if (n == 12)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), last);
}

// Characters 32-43 of SHA-1's text from v, which holds 28-43, in an 8-byte
// and a 4-byte store: no byte is stored twice, so a copy in pieces of 16,
// 8 and 4 forwards each load from one store.
inline void store_last12(char* out, __m128i v) noexcept
{
    const __m128i tail = _mm_srli_si128(v, 4);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 32), tail);
    const std::int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(tail, 8));
    std::memcpy(out + 40, &last, 4);
}

// SHA-1's 44 characters from digits 0-31 (v0, v1) and digits 32-39 in the
// high half of w, in three stores, the blanks put in by byte shifts.
inline void groups(__m128i v0, __m128i v1, __m128i w, char* out) noexcept
{
    const __m128i blank = _mm_set1_epi8(' ');
    // out 0-15: digits 0-7, a blank, digits 8-14.
    const __m128i m0 = _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i b8 = _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0);
    store16(out, pick(b8, blank, pick(m0, v0, _mm_slli_si128(v0, 1))));
    // out 16-31: digit 15, a blank, digits 16-23, a blank, digits 24-28.
    const __m128i first = _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
    const __m128i g2 = _mm_set_epi8(0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0);
    const __m128i b1_10 = _mm_set_epi8(0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0);
    const __m128i o = pick(first, _mm_srli_si128(v0, 15), _mm_slli_si128(v1, 3));
    store16(out + 16, pick(b1_10, blank, pick(g2, _mm_slli_si128(v1, 2), o)));
    // out 28-43: digits 25-31, a blank, digits 32-39; stored from 32 on.
    const __m128i low7 = _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1);
    const __m128i b7 = _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0);
    store_last12(out, pick(b7, blank, pick(low7, _mm_srli_si128(v1, 9), w)));
}

// Lanes of the state from word i on: whole vectors where the state has
// them, the last word of SHA-1 on its own.
inline __m128i lanes(const std::uint32_t* state, std::size_t words, std::size_t i) noexcept
{
    return words - i >= 4 ? load16(state + i) : _mm_cvtsi32_si128(static_cast<int>(state[i]));
}
inline __m128i lanes(const std::uint64_t* state, std::size_t, std::size_t i) noexcept { return load16(state + i); }

template <class Word>
QAV_INLINE void words_text(TextForm form, bool big, const Word* state, std::size_t words, std::size_t digest,
                char* out) noexcept
{
    constexpr std::size_t PER = 16 / sizeof(Word);
    auto vector = [&](std::size_t i) {
        const __m128i v = lanes(state, words, i);
        return !big ? v : sizeof(Word) == 4 ? bswap32(v) : bswap64(v);
    };
    if (form == TextForm::sha_groups) {
        __m128i v0, v1, w, unused;
        digits16(vector(0), 'A', v0, v1);
        digits16(vector(4), 'A', w, unused);
        groups(v0, v1, _mm_slli_si128(w, 8), out);
        return;
    }
    for (std::size_t done = 0, i = 0; done < digest; done += 16, i += PER) {
        __m128i first, last;
        digits16(vector(i), 'a', first, last);
        store_digits(out + 2 * done, first, last, digest - done < 16 ? digest - done : 16);
    }
}
}  // namespace qav::hex

#endif

// Hex digits with SSSE3's byte shuffle: one pshufb looks up 16 digits.
// The text of a digest of a length known when it is compiled is written
// out in full (hex_of), with no loop and no test of the length: a short
// call feels both.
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
