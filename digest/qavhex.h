// Hex digits in SSE2 vectors, for the digest texts. SSE2 is part of every
// x86-64 CPU.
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
