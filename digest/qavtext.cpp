#include "qavtext.h"

#include <array>
#include <cstring>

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

void RENDER_MD(const std::uint32_t state[4], char out[MDTEXT_LEN]) noexcept
{
    for (int i = 0; i < 4; ++i) {
        std::uint32_t OUTWORD = state[i];
        for (int k = 0; k < 4; ++k)
            byte_hex(out + 8 * i + 2 * k, HEX_LOWER, (OUTWORD >> (8 * k)) & 0xFF);
    }
}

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

}  // namespace qav
