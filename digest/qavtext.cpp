#include "qavtext.h"

#include <array>
#include <bit>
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

inline void byte_hex(char* out, const HexTable& t, std::uint32_t byte) noexcept
{
    std::memcpy(out, &t[2 * byte], 2);
}

}  // namespace

void RENDER_MD_TABLE(const std::uint32_t state[4], char out[MDTEXT_LEN]) noexcept
{
    for (int i = 0; i < 4; ++i) {
        std::uint32_t OUTWORD = state[i];
        for (int k = 0; k < 4; ++k, OUTWORD >>= 8)
            byte_hex(out + 8 * i + 2 * k, HEX_LOWER, OUTWORD & 0xFF);
    }
}

#if defined(__SSE2__)

// SSE2 is part of every x86-64 CPU. The 16 digest bytes become 32 digits
// in two vector stores, which the copy into the result then forwards
// whole; the table's 2-byte stores would stall that copy.
void RENDER_MD(const std::uint32_t state[4], char out[MDTEXT_LEN]) noexcept
{
    static_assert(std::endian::native == std::endian::little);
    const __m128i bytes = _mm_set_epi32(static_cast<int>(state[3]), static_cast<int>(state[2]),
                                        static_cast<int>(state[1]), static_cast<int>(state[0]));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i lo = _mm_and_si128(bytes, nibble);
    // A nibble n is '0' + n, or 'a' + n - 10 above 9.
    auto digits = [](__m128i n) {
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)),
                                             _mm_set1_epi8('a' - '0' - 10));
        return _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')), letter);
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digits(_mm_unpacklo_epi8(hi, lo)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), digits(_mm_unpackhi_epi8(hi, lo)));
}

#else

void RENDER_MD(const std::uint32_t state[4], char out[MDTEXT_LEN]) noexcept
{
    RENDER_MD_TABLE(state, out);
}

#endif

void RENDER_SHA(const std::uint32_t state[5], char out[SHATEXT_LEN]) noexcept
{
    for (int i = 0; i < 5; ++i) {
        std::uint32_t w = state[i];
        char* g = out + 9 * i;
        for (int k = 0; k < 4; ++k)
            byte_hex(g + 2 * k, HEX_UPPER, (w >> (24 - 8 * k)) & 0xFF);
        if (i < 4)
            g[8] = ' ';
    }
}

void RENDER_HEX_BE(const std::uint32_t* state, std::size_t words, char* out) noexcept
{
    for (std::size_t i = 0; i < words; ++i)
        for (int k = 0; k < 4; ++k, out += 2)
            byte_hex(out, HEX_LOWER, (state[i] >> (24 - 8 * k)) & 0xFF);
}

void RENDER_HEX_BE(const std::uint64_t* state, std::size_t words, char* out) noexcept
{
    for (std::size_t i = 0; i < words; ++i)
        for (int k = 0; k < 8; ++k, out += 2)
            byte_hex(out, HEX_LOWER, static_cast<std::uint32_t>(state[i] >> (56 - 8 * k)) & 0xFF);
}

}  // namespace qav
