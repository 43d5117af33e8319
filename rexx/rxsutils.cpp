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

static void fill(char* dst, const char* text, std::size_t count, std::size_t length) noexcept
{
    std::size_t n = count < length ? count : length;
    std::memcpy(dst, text, n);
    if (n < length)
        std::memset(dst + n, ' ', length - n);
    dst[length] = '\0';
}

std::uint32_t COPYRESULT(const char* text, std::size_t count, std::size_t length,
                         HostString& result) noexcept
{
    if (length == 0) {
        SETNULLRXSTRING(result);
        return 0;
    }
    if (result.strptr != nullptr && length < result.strlength) {
        result.strlength = static_cast<HostLength>(length);
        fill(result.strptr, text, count, length);
        return 0;
    }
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

}  // namespace qav
