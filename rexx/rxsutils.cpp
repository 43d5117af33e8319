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

}  // namespace qav
