// A file's bytes as they are, read by the package: the whole of a file up
// to a bound, or a piece of one from an offset. A file that can be read
// only once (a pipe, FIFO, socket, terminal or character device) is never
// cut short without a word: the bytes past a piece would be lost. A
// failure is an errno.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qav {

// The most bytes a read of a whole file takes, where the caller names no
// length: a file with more gives EFBIG.
inline constexpr std::size_t WHOLE_FILE_MOST = 64 * 1024 * 1024;

// Bytes on the C library's heap, grown as they come, freed with the object.
class Bytes {
public:
    Bytes() noexcept = default;
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    ~Bytes();
    const std::uint8_t* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    // Room for at least n bytes in all: false when it is refused.
    bool reserve(std::size_t n) noexcept;
    std::uint8_t* end() noexcept { return data_ + size_; }
    std::size_t room() const noexcept { return capacity_ - size_; }
    void grew(std::size_t n) noexcept { size_ += n; }
    void clear() noexcept { size_ = 0; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// At most `length` bytes of fd, from `offset` bytes past where its offset
// stands, into out (emptied first): 0, or the errno, out then empty:
// - EFBIG when more bytes follow those, and `whole` asks for all of the
//   file, or the file can be read only once;
// - ESPIPE for an offset on a file that can be read only once;
// - EISDIR for a directory, ENOMEM when room for the bytes is refused.
// Short reads, and reads interrupted by any signal but SIGINT, SIGTERM
// and SIGHUP, are retried; those end the call with EINTR, as they end
// digest_fd, waiting on a pipe or FIFO too.
int read_bytes(int fd, std::uint64_t offset, std::size_t length, bool whole, Bytes& out) noexcept;

// The same for the file at path, a NUL-terminated name; STDIN_NAME reads
// standard input from where it stands. An offset on a file read once is
// refused before the file is opened.
int read_file_bytes(const char* path, std::uint64_t offset, std::size_t length, bool whole, Bytes& out) noexcept;

}  // namespace qav
