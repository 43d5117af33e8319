#include "qavmem.h"

#include "qavhost.h"

#include <limits>

namespace qav {

// Every block of the interpreter's allocator is committed, readable and
// writable, so the flags ask for nothing more.
std::uint32_t DosAllocMem(void** block, std::size_t size, std::uint32_t /*flags*/) noexcept
{
    *block = nullptr;
    if (size == 0 || size > std::numeric_limits<HostLength>::max())
        return DOSERR_NOT_ENOUGH_MEMORY;
    void* p = host::allocate(static_cast<HostLength>(size));
    if (p == nullptr)
        return DOSERR_NOT_ENOUGH_MEMORY;
    *block = p;
    return 0;
}

}  // namespace qav
