#include "rxsutils.h"

#include "qavmem.h"

#include <cstring>

namespace qav {

void SETNULLRXSTRING(HostString& result) noexcept
{
    // The NUL goes in only where the host's buffer has a byte for it.
    if (result.strptr != nullptr && result.strlength > 0)
        result.strptr[0] = '\0';
    result.strlength = 0;
}

std::uint32_t copy_to_new_block(const char* text, std::size_t count, std::size_t length,
                                HostString& result) noexcept
{
    SETNULLRXSTRING(result);
    void* block = nullptr;
    std::uint32_t rc = DosAllocMem(&block, length + 1, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc != 0)
        return rc;
    result.strptr = static_cast<char*>(block);
    result.strlength = static_cast<HostLength>(length);
    fill(result.strptr, text, count, length);
    return 0;
}

bool set_variable(const char* name, std::size_t namelen, const char* value, std::size_t valuelen) noexcept
{
    SHVBLOCK b{};
    b.shvnext = nullptr;
    b.shvname.strptr = const_cast<char*>(name);
    b.shvname.strlength = static_cast<HostLength>(namelen);
    b.shvnamelen = static_cast<HostLength>(namelen);
    b.shvvalue.strptr = const_cast<char*>(value);
    b.shvvalue.strlength = static_cast<HostLength>(valuelen);
    b.shvvaluelen = static_cast<HostLength>(valuelen);
    b.shvcode = RXSHV_SYSET;
    const auto rc = host::variable_pool(&b);
    // A new variable is no failure.
    return (rc & ~RXSHV_NEWV) == 0 && (b.shvret & ~RXSHV_NEWV) == 0;
}

Fetched fetch_variable(const char* name, std::size_t namelen, char* buf, std::size_t size,
                       std::size_t& length) noexcept
{
    SHVBLOCK b{};
    b.shvnext = nullptr;
    b.shvname.strptr = const_cast<char*>(name);
    b.shvname.strlength = static_cast<HostLength>(namelen);
    b.shvnamelen = static_cast<HostLength>(namelen);
    b.shvvalue.strptr = buf;
    b.shvvalue.strlength = static_cast<HostLength>(size);
    b.shvvaluelen = static_cast<HostLength>(size);
    b.shvcode = RXSHV_SYFET;
    const auto rc = host::variable_pool(&b);
    length = 0;
    if ((rc & ~(RXSHV_NEWV | RXSHV_TRUNC)) != 0 || (b.shvret & ~(RXSHV_NEWV | RXSHV_TRUNC)) != 0 ||
        b.shvvalue.strptr != buf)
        return Fetched::refused;
    if (b.shvret & RXSHV_NEWV)
        return Fetched::unset;
    if ((b.shvret & RXSHV_TRUNC) || b.shvvalue.strlength > size)
        return Fetched::too_long;
    length = b.shvvalue.strlength;
    return Fetched::value;
}

bool whole_number(const char* s, std::size_t n, std::size_t& value) noexcept
{
    std::uint64_t v;
    if (!whole_offset(s, n, v) || v > static_cast<std::size_t>(-1))
        return false;
    value = static_cast<std::size_t>(v);
    return true;
}

bool whole_offset(const char* s, std::size_t n, std::uint64_t& value) noexcept
{
    constexpr std::uint64_t MOST = 1000000000000000;  // 10^15: far past any count
    std::size_t i = 0;
    auto blanks = [&] {
        while (i < n && s[i] == ' ')
            ++i;
    };
    auto digit = [&] { return i < n && s[i] >= '0' && s[i] <= '9'; };
    blanks();
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i++] == '-';
        blanks();
    }
    // The significant digits, without leading zeros, and the place of the
    // decimal point among them.
    char sig[32];
    std::size_t k = 0, seen = 0;
    long point = 0;
    bool dropped = false;  // a nonzero digit past the room kept
    for (bool fraction = false;; ++i) {
        if (i < n && s[i] == '.' && !fraction) {
            fraction = true;
            continue;
        }
        if (!digit())
            break;
        ++seen;
        if (k == 0 && s[i] == '0') {
            point -= fraction;
            continue;
        }
        if (k < sizeof sig)
            sig[k++] = s[i];
        else
            dropped = dropped || s[i] != '0';
        point += !fraction;
    }
    if (seen == 0)
        return false;
    if (i < n && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        bool down = false;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            down = s[i++] == '-';
        if (!digit())
            return false;
        long e = 0;
        for (; digit(); ++i)
            if (e < 100000)
                e = e * 10 + (s[i] - '0');
        point += down ? -e : e;
    }
    blanks();
    if (i != n)
        return false;
    if (k == 0) {
        value = 0;
        return true;
    }
    std::size_t len = k;
    while (len > 0 && sig[len - 1] == '0')
        --len;
    if (dropped || static_cast<long>(len) > point || negative || point > 16)
        return false;
    std::uint64_t v = 0;
    for (long d = 0; d < point; ++d)
        v = v * 10 + (static_cast<std::size_t>(d) < len ? static_cast<std::uint64_t>(sig[d] - '0') : 0);
    if (v > MOST)
        return false;
    value = v;
    return true;
}

}  // namespace qav
