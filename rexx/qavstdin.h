// Whether the program's standard input is there to read.
#pragma once

#include "digest/qavfile.h"

#include <cstring>

namespace qav {

// /dev/stdin, /dev/fd/0 or /proc/self/fd/0, alone or with more after a slash.
inline bool names_stdin(const char* path) noexcept
{
    for (const char* name : {STDIN_NAME, "/dev/fd/0", "/proc/self/fd/0"}) {
        const std::size_t n = std::strlen(name);
        if (std::strncmp(path, name, n) == 0 && (path[n] == '\0' || path[n] == '/'))
            return true;
    }
    return false;
}

// True when descriptor 0 is not the program's standard input: ooRexx,
// started with descriptor 0 closed, opens its image (rexx.img) onto it
// and leaves it there, read to its end, so that a read of standard input
// would see an empty file. Regina leaves it closed until the program opens
// a stream, which then takes it; that is seen only if descriptor 0 was
// still closed when the library was loaded.
bool stdin_taken_by_interpreter() noexcept;

}  // namespace qav
