// The context of the incremental functions: a digest in progress as a
// REXX string. It is a value, not a handle: nothing to free, nothing
// shared, and the same context can be continued twice.
//
// Layout, every number little-endian:
//   8 bytes   CONTEXT_TAG (7 bytes) and the algorithm's id, plus 128 for an HMAC
//   S bytes   the stream, as the algorithm's row encodes it
//   S bytes   HMAC only: the outer digest's stream, after its key block
//   4 bytes   the CRC-32C of all the bytes before it
// where S is the size of the row's stream as its family's layout writes
// it (qavcodec.h). A Merkle-Damgard stream is the count of bytes digested
// so far (8 bytes), the state words, and the pending bytes (count mod the
// block size of them) then zeros to the block's end. A string is a context
// only when it has exactly this length for its id, its check holds, and
// its streams decode: every field within its bounds, the bytes past a
// buffer's fill zero, and the whole a state the stream can reach.
//
// A context is the state in the clear: an HMAC's or a keyed hash's holds
// what its key made, and is as secret as the key.
//
// The check finds damage: a CRC-32C differs for any change within 32
// consecutive bits, so every changed byte and every context relabelled as
// another algorithm is refused. It is no defence against someone who
// changes a context and computes the check again.
#pragma once

#include "qavtable.h"

#include <cstddef>
#include <cstdint>

namespace qav {

inline constexpr char CONTEXT_TAG[7] = {'Q', 'A', 'V', 'c', 't', 'x', '2'};
inline constexpr std::size_t CONTEXT_HEAD = 8;
inline constexpr std::size_t CONTEXT_CHECK = 4;
inline constexpr std::size_t CONTEXT_MAX = CONTEXT_HEAD + 2 * MAX_STREAM + CONTEXT_CHECK;
inline constexpr std::uint8_t CONTEXT_HMAC = 0x80;

// What a context carries: a digest's stream, or an HMAC's inner stream and
// its outer one, which has taken its key block.
struct Progress {
    Stream stream;
    Stream outer;
    bool hmac = false;
};

std::size_t context_size(const Algorithm& algo, bool hmac = false) noexcept;

// Writes the context of `p` to out (context_size bytes); returns its length.
std::size_t encode_context(const Algorithm& algo, const Progress& p, char* out) noexcept;

// The algorithm of the context in the n bytes at p, with what it carries
// in `out`; null, and nothing read past p + n, when they are not a context.
const Algorithm* decode_context(const char* p, std::size_t n, Progress& out) noexcept;

// Ends what p carries and writes its digest, p.stream.length bytes (the
// HMAC, for an HMAC's pair); p is spent.
void progress_final(const Algorithm& algo, Progress& p, std::uint8_t* digest) noexcept;

// Writes the check of the n bytes of a context at p over its last 4.
void seal_context(char* p, std::size_t n) noexcept;

// CRC-32C (Castagnoli, reflected, as iSCSI and ext4 use it) of n bytes.
std::uint32_t crc32c(const std::uint8_t* p, std::size_t n) noexcept;

}  // namespace qav
