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
inline void hex16(const std::uint8_t* d, char* out) noexcept
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i lo = _mm_and_si128(bytes, nibble);
    // A nibble n is '0' + n, or 'a' + n - 10 above 9.
    auto digits = [](__m128i n) {
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), _mm_set1_epi8('a' - '0' - 10));
        return _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')), letter);
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digits(_mm_unpacklo_epi8(hi, lo)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), digits(_mm_unpackhi_epi8(hi, lo)));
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
    for (std::size_t i = 0; i < n; ++i) {
        char* g = out + 2 * i + i / 4;
        byte_hex(g, HEX_UPPER, d[i]);
        if (i % 4 == 3 && i + 1 < n)
            g[2] = ' ';
    }
}

}  // namespace qav
