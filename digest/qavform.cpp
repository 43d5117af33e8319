#include "qavform.h"

#include <cstring>

namespace qav {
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

std::size_t form_size(Form form, const Algorithm& algo, std::size_t n) noexcept
{
    switch (form) {
    case Form::standard:
        return text_size(algo.form, n);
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

std::size_t render_form(Form form, const Algorithm& algo, const std::uint8_t* d, std::size_t n, char* out) noexcept
{
    switch (form) {
    case Form::standard:
        if (counted(algo.form))
            return render_counted(algo.form, d, n, load_be64(d + n), out);
        render(algo.form, d, n, out);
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
    return form_size(form, algo, n);
}

}  // namespace qav
