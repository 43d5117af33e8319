#include "qavtext.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qav {
namespace {

// Two hex digits per byte value, so a byte renders with one copy.
using HexTable = std::array<char, 512>;

constexpr HexTable make_hex(const char* digits)
{
    HexTable t{};
    for (int b = 0; b < 256; ++b) {
        t[2 * b] = digits[b >> 4];
        t[2 * b + 1] = digits[b & 15];
    }
    return t;
}

constexpr HexTable HEX_LOWER = make_hex("0123456789abcdef");
constexpr HexTable HEX_UPPER = make_hex("0123456789ABCDEF");

inline void byte_hex(char* out, const HexTable& t, std::uint8_t byte) noexcept
{
    std::memcpy(out, &t[2 * byte], 2);
}

#if defined(__SSE2__)
// SSE2 is part of every x86-64 CPU. 16 bytes become 32 digits in two vector
// stores, which the copy into the result then forwards whole; the table's
// 2-byte stores would stall that copy.
// The 32 digits of 16 bytes, first and last 16 in two vectors; `letter`
// is 'a' or 'A'.
inline void hex16(const std::uint8_t* d, char letter, __m128i& first, __m128i& last) noexcept
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i lo = _mm_and_si128(bytes, nibble);
    // A nibble n is '0' + n, or the letter + n - 10 above 9.
    const __m128i above9 = _mm_set1_epi8(static_cast<char>(letter - '0' - 10));
    auto digits = [&](__m128i n) {
        const __m128i add = _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), above9);
        return _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')), add);
    };
    first = digits(_mm_unpacklo_epi8(hi, lo));
    last = digits(_mm_unpackhi_epi8(hi, lo));
}

inline void hex16(const std::uint8_t* d, char* out) noexcept
{
    __m128i first, last;
    hex16(d, 'a', first, last);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), last);
}

// Bytes of a where the mask's bytes are set, else of b.
inline __m128i pick(__m128i mask, __m128i a, __m128i b) noexcept
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
#endif

}  // namespace

void hex_lower_table(const std::uint8_t* d, std::size_t n, char* out) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        byte_hex(out + 2 * i, HEX_LOWER, d[i]);
}

void hex_lower(const std::uint8_t* d, std::size_t n, char* out) noexcept
{
#if defined(__SSE2__)
    // A last part shorter than 16 bytes is done as the last 16, over digits
    // already written.
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
        hex16(d + i, out + 2 * i);
    if (i < n)
        hex16(d + n - 16, out + 2 * (n - 16));
#else
    hex_lower_table(d, n, out);
#endif
}

void sha_groups(const std::uint8_t* d, std::size_t n, char* out) noexcept
{
#if defined(__SSE2__)
    // SHA-1's 20 bytes: the 44 characters in three vector stores, the
    // blanks put in by byte shifts, so nothing is written a byte at a time.
    if (n == 20) {
        __m128i v0, v1, w0, w1;
        hex16(d, 'A', v0, v1);      // digits 0-31
        hex16(d + 4, 'A', w0, w1);  // digits 8-39
        (void)w0;
        const __m128i blank = _mm_set1_epi8(' ');
        // out 0-15: digits 0-7, a blank, digits 8-14.
        const __m128i m0 = _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1);
        const __m128i b8 = _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0);
        __m128i o = pick(m0, v0, _mm_slli_si128(v0, 1));
        o = pick(b8, blank, o);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), o);
        // out 16-31: digit 15, a blank, digits 16-23, a blank, digits 24-28.
        const __m128i first = _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
        const __m128i g2 = _mm_set_epi8(0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0);
        const __m128i b1_10 = _mm_set_epi8(0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0);
        o = pick(first, _mm_srli_si128(v0, 15), _mm_slli_si128(v1, 3));
        o = pick(g2, _mm_slli_si128(v1, 2), o);
        o = pick(b1_10, blank, o);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), o);
        // out 28-43: digits 25-31, a blank, digits 32-39.
        const __m128i low7 = _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1);
        const __m128i b7 = _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0);
        o = pick(low7, _mm_srli_si128(v1, 9), w1);
        o = pick(b7, blank, o);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 28), o);
        return;
    }
#endif
    for (std::size_t i = 0; i < n; ++i) {
        char* g = out + 2 * i + i / 4;
        byte_hex(g, HEX_UPPER, d[i]);
        if (i % 4 == 3 && i + 1 < n)
            g[2] = ' ';
    }
}

}  // namespace qav
