#include "qavmem.h"

#include "qavhost.h"

#include <limits>

namespace qav {

std::uint32_t DosAllocMem(void** block, std::size_t size, std::uint32_t flags) noexcept
{
    *block = nullptr;
    // Only committed read/write blocks exist on this host.
    if ((flags & (PAG_COMMIT | PAG_READ | PAG_WRITE)) != (PAG_COMMIT | PAG_READ | PAG_WRITE))
        return ERROR_NOT_ENOUGH_MEMORY;
    if (size == 0 || size > std::numeric_limits<HostLength>::max())
        return ERROR_NOT_ENOUGH_MEMORY;
    void* p = RexxAllocateMemory(static_cast<HostLength>(size));
    if (p == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    *block = p;
    return 0;
}

}  // namespace qav
