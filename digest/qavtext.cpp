// A digest's texts and forms (qavtext.h).
#include "qavtext.h"
#include "qavtext_simd.h"
#include "engine/qavcpu.h"

#include <array>
#include <cstring>


namespace qav {
#if defined(__SSE2__)
using namespace hex;
#endif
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
    __m128i first, last;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        digits16(load16(d + i), 'a', first, last);
        store_digits(out + 2 * i, first, last, 16);
    }
    if (i < n) {
        digits16(load16(d + n - 16), 'a', first, last);
        store_digits(out + 2 * (n - 16), first, last, 16);
    }
#else
    hex_lower_table(d, n, out);
#endif
}

std::size_t render_counted(TextForm form, const std::uint8_t* d, std::size_t n, std::uint64_t count,
                           char* out) noexcept
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum = sum << 8 | d[i];
    const std::uint64_t unit = form == TextForm::bsd_sum ? 1024 : 512;
    const std::uint64_t second = form == TextForm::cksum ? count : count / unit + (count % unit != 0);
    auto decimal = [](std::uint64_t v, char* p) {
        char t[20];
        std::size_t k = 0;
        do {
            t[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        for (std::size_t i = 0; i < k; ++i)
            p[i] = t[k - 1 - i];
        return k;
    };
    char a[20], b[20];
    std::size_t na = decimal(sum, a), nb = decimal(second, b), o = 0;
    // sum -r pads its checksum with zeros to 5 digits and its blocks with blanks to 5.
    const std::size_t pad_a = form == TextForm::bsd_sum && na < 5 ? 5 - na : 0;
    const std::size_t pad_b = form == TextForm::bsd_sum && nb < 5 ? 5 - nb : 0;
    for (std::size_t i = 0; i < pad_a; ++i)
        out[o++] = '0';
    std::memcpy(out + o, a, na);
    o += na;
    out[o++] = ' ';
    for (std::size_t i = 0; i < pad_b; ++i)
        out[o++] = ' ';
    std::memcpy(out + o, b, nb);
    return o + nb;
}

void hex_upper(const std::uint8_t* d, std::size_t n, char* out) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        byte_hex(out + 2 * i, HEX_UPPER, d[i]);
}

void sha_groups(const std::uint8_t* d, std::size_t n, char* out) noexcept
{
#if defined(__SSE2__)
    if (n == 20) {
        __m128i v0, v1, w0, w1;
        digits16(load16(d), 'A', v0, v1);      // digits 0-31
        digits16(load16(d + 4), 'A', w0, w1);  // digits 8-39
        groups(v0, v1, w1, out);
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


#if defined(__SSE2__)
namespace {

template <class Word>
void words_text_sse2(TextForm form, bool big, const Word* state, std::size_t words, std::size_t digest,
                     char* out) noexcept
{
    hex::words_text(form, big, state, words, digest, out);
}

constexpr WordsText WORDS_TEXT_VARIANTS[] = {
    {{hex::words_text_ssse3, hex::words_text_ssse3}, "text_ssse3", cpu::SSSE3},
    {{words_text_sse2<std::uint32_t>, words_text_sse2<std::uint64_t>}, "text_sse2", 0},
};

}  // namespace

constinit engine::Dispatch<WordsTextFns> words_text_chosen{WORDS_TEXT_VARIANTS, true};
#endif

namespace {

constexpr char B64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char B64URL[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

bool same_upper(const char* name, std::size_t length, const char* upper) noexcept
{
    if (std::strlen(upper) != length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
        if (c != upper[i])
            return false;
    }
    return true;
}

}  // namespace

bool find_form(const char* name, std::size_t length, Form& form) noexcept
{
    if (name == nullptr || length == 0)
        form = Form::standard;
    else if (length == 3 && std::memcmp(name, "hex", 3) == 0)
        form = Form::hex;
    else if (length == 3 && std::memcmp(name, "HEX", 3) == 0)
        form = Form::HEX;
    else if (same_upper(name, length, "BASE64"))
        form = Form::base64;
    else if (same_upper(name, length, "BASE64URL"))
        form = Form::base64url;
    else if (same_upper(name, length, "BINARY"))
        form = Form::binary;
    else
        return false;
    return true;
}

std::size_t form_size(Form form, TextForm own, std::size_t n) noexcept
{
    switch (form) {
    case Form::standard:
        return text_size(own, n);
    case Form::hex:
    case Form::HEX:
        return 2 * n;
    case Form::base64:
        return (n + 2) / 3 * 4;
    case Form::base64url:
        return (4 * n + 2) / 3;
    case Form::binary:
        break;
    }
    return n;
}

std::size_t base64(const std::uint8_t* d, std::size_t n, bool url, char* out) noexcept
{
    const char* a = url ? B64URL : B64;
    char* o = out;
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3, o += 4) {
        const std::uint32_t v = std::uint32_t{d[i]} << 16 | std::uint32_t{d[i + 1]} << 8 | d[i + 2];
        o[0] = a[v >> 18];
        o[1] = a[(v >> 12) & 63];
        o[2] = a[(v >> 6) & 63];
        o[3] = a[v & 63];
    }
    if (const std::size_t rest = n - i; rest > 0) {
        const std::uint32_t v = std::uint32_t{d[i]} << 16 | (rest == 2 ? std::uint32_t{d[i + 1]} << 8 : 0);
        *o++ = a[v >> 18];
        *o++ = a[(v >> 12) & 63];
        if (rest == 2)
            *o++ = a[(v >> 6) & 63];
        if (!url) {
            if (rest == 1)
                *o++ = '=';
            *o++ = '=';
        }
    }
    return static_cast<std::size_t>(o - out);
}

std::size_t render_form(Form form, TextForm own, const std::uint8_t* d, std::size_t n, char* out) noexcept
{
    switch (form) {
    case Form::standard:
        if (counted(own))
            return render_counted(own, d, n, load_be64(d + n), out);
        render(own, d, n, out);
        break;
    case Form::hex:
        render(TextForm::hex, d, n, out);
        break;
    case Form::HEX:
        hex_upper(d, n, out);
        break;
    case Form::base64:
    case Form::base64url:
        return base64(d, n, form == Form::base64url, out);
    case Form::binary:
        std::memcpy(out, d, n);
        break;
    }
    return form_size(form, own, n);
}

}  // namespace qav
