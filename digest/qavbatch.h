// Digests of many files at once: a pool of threads reads and digests the
// files while the caller's thread hands out their names and takes back
// the results, in the order of the names. Memory stays bounded whatever
// the number and size of the files: a ring of slots, one piece of
// FILE_CHUNK (or the lanes' buffers) a worker.
#pragma once

#include "qavtable.h"
#include "qavpool.h"

#include <cstddef>
#include <cstdint>

namespace qav {

// What a batch asks of its caller, on the caller's thread only.
struct BatchCaller {
    // The name of file i (0-based) into path, NUL-terminated, at most
    // `size` bytes with the NUL: 0, or the errno that stands for the
    // file's result (ENOENT for a name the system cannot take).
    virtual int name(std::size_t i, char* path, std::size_t size) noexcept = 0;
    // The result of file i: err 0 and its digest, or the errno of the
    // failure (digest null). False stops the batch: no result after it.
    virtual bool result(std::size_t i, int err, const std::uint8_t* digest) noexcept = 0;

protected:
    ~BatchCaller() = default;
};

// Digests files 0 to n-1 on `threads` workers (1: on the caller's thread
// alone, as when no thread can be had), each `length` bytes (0: the
// algorithm's own). Where the algorithm has lanes on this CPU, each
// thread, the caller's alone too, digests many files at once in them. Regular files go to the workers; standard input,
// FIFOs, devices and the like are read on the caller's thread in their
// place in the order, so each is read once and as a program would.
// Returns the files that failed among the `done` results handed back:
// all n, or fewer where result() stopped the batch or SIGINT, SIGTERM or
// SIGHUP came (held back while the batch runs and let through, to the
// caller's handlers, before it returns; the file read when it came has
// no result).
std::size_t digest_batch(const Algorithm& algo, std::size_t length, std::size_t n, BatchCaller& caller,
                         unsigned threads, std::size_t& done) noexcept;

}  // namespace qav
