// Digest texts: 32 lower-case hex digits (MD4, MD5: the 16 digest bytes,
// state word A's bytes first, each word least significant byte first), or
// five groups of eight upper-case hex digits separated by blanks (SHA-1:
// each word most significant digit first).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qav {

inline constexpr std::size_t MDTEXT_LEN = 32;
inline constexpr std::size_t SHATEXT_LEN = 44;
inline constexpr std::size_t SHA256TEXT_LEN = 64;
inline constexpr std::size_t SHA512TEXT_LEN = 128;

void RENDER_MD(const std::uint32_t state[4], char out[MDTEXT_LEN]) noexcept;
void RENDER_SHA(const std::uint32_t state[5], char out[SHATEXT_LEN]) noexcept;

// Lower-case hex of state words, each most significant digit first: the
// text of SHA-256 (8 words) and SHA-512, as sha256sum and sha512sum print it.
void RENDER_HEX_BE(const std::uint32_t* state, std::size_t words, char* out) noexcept;
void RENDER_HEX_BE(const std::uint64_t* state, std::size_t words, char* out) noexcept;

// The table-driven form, which RENDER_MD uses where there is no SSE2.
void RENDER_MD_TABLE(const std::uint32_t state[4], char out[MDTEXT_LEN]) noexcept;

}  // namespace qav
