// Digests of files, read by the package itself in pieces of a fixed size,
// so memory stays the same whatever the file's size, and anything the
// system can read works: regular files of any size, FIFOs and pipes,
// character devices, /proc. A failure is an errno. Files are read, never
// mapped: a mapped file that shrank would end the process (SIGBUS). Most
// algorithms take a file in turn on one core (a thread reading ahead for
// it where there is a second processor); BLAKE3's tree and the CRCs split
// a large file into segments that threads read with pread and digest at
// once, joined in order.
#pragma once

#include "qavsys.h"
#include "qavtable.h"

#include <cstddef>
#include <cstdint>

namespace qav {

// Regular files from this size on are read ahead on a second thread,
// where the process may run on more than one processor.
inline constexpr std::size_t READ_AHEAD_FROM = 1024 * 1024;

// Regular files below this size are read into a buffer on the stack.
inline constexpr std::size_t SMALL_FILE = 16 * 1024;

// Regular files from SPLIT_FROM bytes on, of an algorithm that can be
// split, are read in segments by many threads (digest_fd), as split_shape
// says: a thread for each THREAD_BYTES of the file, up to the threads
// asked for, and segments of MIN_SEGMENT to SEGMENT bytes, the longest
// that still give each thread SEGMENTS_PER_THREAD of them: a thread's
// buffer is memory the kernel must first give it, page by page, which
// costs more than digesting as many bytes.
inline constexpr std::size_t SEGMENT = 256 * 1024;
inline constexpr std::size_t MIN_SEGMENT = 64 * 1024;
inline constexpr std::uint64_t SPLIT_FROM = 1024 * 1024;
inline constexpr std::uint64_t THREAD_BYTES = 1024 * 1024;
inline constexpr std::uint64_t SEGMENTS_PER_THREAD = 32;

struct SplitShape {
    std::size_t segment;  // bytes, a power of two
    unsigned threads;     // the caller among them
};
// How a file of `size` bytes (SPLIT_FROM or more) is split on at most
// `threads` threads.
SplitShape split_shape(std::uint64_t size, unsigned threads) noexcept;

// The name that stands for the process's standard input, read from where
// it stands rather than opened anew.
inline constexpr char STDIN_NAME[] = "/dev/stdin";

// The digest, of `length` bytes (0: the algorithm's own), of what is left
// to read on fd: 0, or the errno of the failure. Interrupted and short
// reads are retried; memory stays at two pieces of FILE_CHUNK whatever
// the size, or, for a large regular file of an algorithm that can be split
// (Algorithm::split: BLAKE3, CRC, CRC32B), a segment's buffer for each of
// `threads` threads (0: default_threads(), QAV_THREADS or the processors;
// 1: the caller alone). Those read the file's segments at their offsets
// side by side, and the answer is the same for any number of them; a file
// that shrinks under them is read on in turn from the first segment cut
// short, and what a file gains is read on after them. On POSIX systems SIGINT, SIGTERM and SIGHUP
// (those the caller has not blocked or ignored) end the call instead, with
// EINTR, within a piece's time, while waiting on a pipe, FIFO or terminal
// too: they are held back on the calling thread while it reads and
// delivered, to the caller's own handlers, before the call returns.
int digest_fd(const Algorithm& algo, int fd, std::uint8_t* digest, std::size_t length = 0,
              unsigned threads = 0) noexcept;

// The same into s, a stream of algo as init or keyed_init began it (a
// keyed BLAKE3), which final then ends: 0, or the errno (s spent then).
int digest_into(const Algorithm& algo, int fd, Stream& s, unsigned threads = 0) noexcept;

// The same for the file at path, a NUL-terminated name.
int digest_file(const Algorithm& algo, const char* path, std::uint8_t* digest, std::size_t length = 0,
                unsigned threads = 0) noexcept;

}  // namespace qav
