// A stand-in for OS/2's DosAllocMem, built on the interpreter's allocator.
//
// The interpreter frees a result block that is not its own buffer, so the
// block has to come from RexxAllocateMemory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qav {

inline constexpr std::uint32_t PAG_READ = 0x0001;
inline constexpr std::uint32_t PAG_WRITE = 0x0002;
inline constexpr std::uint32_t PAG_COMMIT = 0x0010;

// OS/2's ERROR_NOT_ENOUGH_MEMORY, named apart from winerror.h's macro of that name.
inline constexpr std::uint32_t DOSERR_NOT_ENOUGH_MEMORY = 8;

// Stores a committed, readable and writable block of `size` bytes in
// `*block` and returns 0, or returns DOSERR_NOT_ENOUGH_MEMORY.
std::uint32_t DosAllocMem(void** block, std::size_t size, std::uint32_t flags) noexcept;

}  // namespace qav
