// A file's name as a function gives it, and whether the program's
// standard input is there to read.
#pragma once

#include "digest/qavfile.h"

#include <cerrno>
#include <climits>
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

// A file's name, a function's argument, as the system takes it:
// NUL-terminated into path. 0, or the errno its open would give: ENOENT
// for an empty name or one with a NUL in it (which names no file),
// ENAMETOOLONG, and EBADF for standard input, by any of its names, when
// it was closed at the start.
template <class Arg>  // a host's RXSTRING or CONSTRXSTRING
inline int name_arg(const Arg& arg, char (&path)[PATH_MAX]) noexcept
{
    const std::size_t n = arg.strptr != nullptr ? arg.strlength : 0;
    if (n == 0 || std::memchr(arg.strptr, '\0', n) != nullptr)
        return ENOENT;
    if (n >= sizeof path)
        return ENAMETOOLONG;
    std::memcpy(path, arg.strptr, n);
    path[n] = '\0';
    return names_stdin(path) && stdin_taken_by_interpreter() ? EBADF : 0;
}

}  // namespace qav
