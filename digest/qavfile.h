// Digests of files, read by the package itself in pieces of a fixed size,
// so memory stays the same whatever the file's size, and anything the
// system can read works: regular files of any size, FIFOs and pipes,
// character devices, /proc.
#pragma once

#include "qavalgo.h"

#include <cstddef>

namespace qav {

inline constexpr std::size_t FILE_CHUNK = 128 * 1024;

// Regular files from this size on are read ahead on a second thread.
inline constexpr std::size_t READ_AHEAD_FROM = 1024 * 1024;

// The name that stands for the process's standard input, read from where
// it stands rather than opened anew.
inline constexpr char STDIN_NAME[] = "/dev/stdin";

// The digest text of what is left to read on fd; 0, or the errno of the
// failure. Interrupted and short reads are retried; memory stays at two
// pieces of FILE_CHUNK whatever the size.
int DIGEST_FD(const AlgoRow& algo, int fd, char* text) noexcept;

// The same for the file at path, a NUL-terminated name.
int DIGEST_FILE(const AlgoRow& algo, const char* path, char* text) noexcept;

// The system's text for errno `err` ("No such file or directory").
const char* ERROR_TEXT(int err, char* buf, std::size_t size) noexcept;

}  // namespace qav
