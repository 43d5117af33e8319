// The context of the incremental functions: a digest in progress as a
// REXX string. It is a value, not a handle: nothing to free, nothing
// shared, and the same context can be continued twice.
//
// Layout, every number little-endian:
//   8 bytes   CONTEXT_TAG (7 bytes) and the algorithm's id
//   8 bytes   the count of bytes digested so far
//   W bytes   the state words (the algorithm's word size × its word count)
//   B bytes   the pending bytes (count mod B of them), then zeros
//   4 bytes   the CRC-32C of all the bytes before it
// where B is the algorithm's block size. A string is a context only when
// it has exactly this length for its id, its pending area is zero past the
// pending bytes, and its check holds.
//
// The check finds damage: a CRC-32C differs for any change within 32
// consecutive bits, so every changed byte and every context relabelled as
// another algorithm is refused. It is no defence against someone who
// changes a context and computes the check again.
#pragma once

#include "qavalgo.h"

#include <cstddef>
#include <cstdint>

namespace qav {

inline constexpr char CONTEXT_TAG[7] = {'Q', 'A', 'V', 'c', 't', 'x', '2'};
inline constexpr std::size_t CONTEXT_HEAD = 16;
inline constexpr std::size_t CONTEXT_CHECK = 4;
inline constexpr std::size_t CONTEXT_MAX = CONTEXT_HEAD + sizeof(StateWords) + MAX_BLOCK + CONTEXT_CHECK;

std::size_t context_size(const Algorithm& algo) noexcept;

// Writes the context of `s` to out (context_size bytes); returns its length.
std::size_t encode_context(const Algorithm& algo, const Stream& s, char* out) noexcept;

// The algorithm of the context in the n bytes at p, with its stream in
// `s`; null, and nothing read past p + n, when they are not a context.
const Algorithm* decode_context(const char* p, std::size_t n, Stream& s) noexcept;

// CRC-32C (Castagnoli, reflected, as iSCSI and ext4 use it) of n bytes.
std::uint32_t crc32c(const std::uint8_t* p, std::size_t n) noexcept;

}  // namespace qav
