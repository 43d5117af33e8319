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

#include "qavalgo.h"

#include <cstddef>
#include <cstdint>
#include <pthread.h>

namespace qav {

inline constexpr std::size_t FILE_CHUNK = 128 * 1024;

// Regular files from this size on are read ahead on a second thread,
// where the process may run on more than one processor.
inline constexpr std::size_t READ_AHEAD_FROM = 1024 * 1024;

// Regular files from SPLIT_FROM bytes on, of an algorithm that can be
// split, are read in segments of SEGMENT bytes by many threads (digest_fd).
inline constexpr std::size_t SEGMENT = 256 * 1024;
inline constexpr std::uint64_t SPLIT_FROM = 4 * 1024 * 1024;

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

// The system's text for errno `err` ("No such file or directory").
const char* error_text(int err, char* buf, std::size_t size) noexcept;

// What the reader needs of the system, POSIX's or Windows' (qavsys_*.cpp).
namespace sys {
// Page-aligned room for `count` pieces of FILE_CHUNK, or null.
std::uint8_t* alloc_chunks(std::size_t count) noexcept;
void free_chunks(std::uint8_t* buf) noexcept;
// Opens path to read its bytes as they are: 0 and the descriptor in fd, or the errno.
int open_file(const char* path, int& fd) noexcept;
// Writes the n bytes at p to descriptor fd, all of them, again after an
// interrupted or short write: 0, or the errno of the write that failed,
// with `done` the bytes written before it.
int write_all(int fd, const char* p, std::size_t n, std::size_t& done) noexcept;
// Whether read_at can read a file at an offset without moving its offset
// (pread): not on Windows, whose reads are then all in turn.
bool positioned_reads() noexcept;
// Up to n bytes at offset `at`, the file's offset unmoved: the bytes read
// (0 at the end), or -1 and the errno.
long read_at(int fd, std::uint8_t* buf, std::size_t n, std::uint64_t at) noexcept;
// Room in the process's table of descriptors for `count` more files, made
// at once: the kernel doubles the table as descriptors climb, and in a
// process of several threads each doubling can wait out an RCU grace period,
// some milliseconds. Nothing is left open; nothing on Windows.
void reserve_descriptors(std::size_t count) noexcept;
// Starts fn(arg) on a thread of its own that takes no signals; false if none could be had.
bool start_thread(pthread_t& thread, void* (*fn)(void*), void* arg) noexcept;
// Standard input made to give its bytes as they are, and put back.
int stdin_binary() noexcept;
void stdin_restore(int mode) noexcept;

// The interrupts that end a call, held back on the calling thread while
// it reads (POSIX; nothing on Windows). hold() blocks those of SIGINT,
// SIGTERM and SIGHUP that the caller has not blocked; release() unblocks
// them, so one that came is delivered to the caller's handler there.
class Halt {
public:
    Halt() noexcept = default;
    Halt(const Halt&) = delete;
    Halt& operator=(const Halt&) = delete;
    ~Halt() { release(); }
    void hold() noexcept;
    void release() noexcept;
    bool held() const noexcept { return held_; }
    // One of them has come and is not ignored (an ignored one is dropped).
    bool pending() noexcept;
    // Waits until a read of fd would not block (bytes, its end or an
    // error): 0, EINTR when one of them came first, or the errno.
    int wait_readable(int fd) noexcept;

private:
    bool held_ = false;
    unsigned watched_ = 0;  // bit n: the nth of SIGINT, SIGTERM, SIGHUP
    int signal_fd_ = -1;    // readable while one of them is pending; -2 when none could be had
};
}  // namespace sys

}  // namespace qav
