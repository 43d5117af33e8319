// What the file reader, the batch and the threads of a call need of the
// system, POSIX's or Windows' (qavsys_posix.cpp, qavsys_win.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <pthread.h>

namespace qav {

// The piece a file is read in.
inline constexpr std::size_t FILE_CHUNK = 128 * 1024;

// The system's text for errno `err` ("No such file or directory").
const char* error_text(int err, char* buf, std::size_t size) noexcept;

namespace sys {
// Page-aligned room for `count` pieces of FILE_CHUNK or null.
std::uint8_t* alloc_chunks(std::size_t count) noexcept;
void free_chunks(std::uint8_t* buf) noexcept;
// Opens path to read its bytes as they are: 0 and the descriptor in fd, or the errno.
int open_file(const char* path, int& fd) noexcept;
// Writes the n bytes at p to descriptor fd, all of them, again after an
// interrupted or short write: 0, or the errno of the write that failed,
// with `done` the bytes written before it.
int write_all(int fd, const char* p, std::size_t n, std::size_t& done) noexcept;
// Moves fd's offset n bytes on from where it stands: 0, or the errno
// (ESPIPE for a pipe, FIFO, socket or terminal).
int skip(int fd, std::uint64_t n) noexcept;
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
#if defined(__linux__)
// The same, the thread made to begin on processor `cpu` alone.
bool start_thread_on(pthread_t& thread, void* (*fn)(void*), void* arg, int cpu) noexcept;
#endif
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
