// The digest engines. MD4, MD5 and SHA-1 are kept for compatibility and
// integrity checks; none of them is fit for security. SHA-256 and SHA-512
// (FIPS 180-4) are the ones to use for anything new.
//
// An engine is a compression function over whole 64-byte blocks plus its
// initial state; the framing and the digest text are shared.
#pragma once

#include "qavtext.h"

#include <cstddef>
#include <cstdint>

namespace qav {

namespace md5 {
void compress(std::uint32_t state[4], const std::uint8_t* blocks, std::size_t nblocks) noexcept;
}

namespace md4 {
void compress(std::uint32_t state[4], const std::uint8_t* blocks, std::size_t nblocks) noexcept;
}

namespace sha {
using CompressFn = void (*)(std::uint32_t state[5], const std::uint8_t* blocks,
                            std::size_t nblocks) noexcept;

// The portable code; always built and always tested.
void compress_portable(std::uint32_t state[5], const std::uint8_t* blocks,
                       std::size_t nblocks) noexcept;

// The x86 SHA extensions; only to be called where shani_available().
void compress_shani(std::uint32_t state[5], const std::uint8_t* blocks,
                    std::size_t nblocks) noexcept;
bool shani_available() noexcept;

// The message schedule in AVX2 vectors; only where avx2_available().
void compress_avx2(std::uint32_t state[5], const std::uint8_t* blocks,
                    std::size_t nblocks) noexcept;
bool avx2_available() noexcept;

// The ARMv8 Cryptography Extensions; only where armce_available().
void compress_armce(std::uint32_t state[5], const std::uint8_t* blocks,
                    std::size_t nblocks) noexcept;
bool armce_available() noexcept;

// The variant this CPU runs, chosen once.
void compress(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t nblocks) noexcept;

// The variant compress() runs on this CPU.
CompressFn chosen() noexcept;
}  // namespace sha

namespace sha256 {
using CompressFn = void (*)(std::uint32_t state[8], const std::uint8_t* blocks,
                            std::size_t nblocks) noexcept;
void compress_portable(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t nblocks) noexcept;
// The x86 SHA extensions; only where sha::shani_available().
void compress_shani(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t nblocks) noexcept;
// The ARMv8 Cryptography Extensions; only where armce_available().
void compress_armce(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t nblocks) noexcept;
bool armce_available() noexcept;
CompressFn chosen() noexcept;
}  // namespace sha256

namespace sha512 {
using CompressFn = void (*)(std::uint64_t state[8], const std::uint8_t* blocks,
                            std::size_t nblocks) noexcept;
void compress_portable(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t nblocks) noexcept;
// The message schedule in AVX2 vectors; only where sha::avx2_available().
void compress_avx2(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t nblocks) noexcept;
CompressFn chosen() noexcept;
}  // namespace sha512

// Engines: the digest text of n bytes at p. They check nothing and have no
// error path; every length gives a complete text.
void AQAV_MD5(const std::uint8_t* p, std::size_t n, char out[MDTEXT_LEN]) noexcept;
void AQAV_MD4(const std::uint8_t* p, std::size_t n, char out[MDTEXT_LEN]) noexcept;
void AQAV_SHA(const std::uint8_t* p, std::size_t n, char out[SHATEXT_LEN]) noexcept;
void AQAV_SHA256(const std::uint8_t* p, std::size_t n, char out[SHA256TEXT_LEN]) noexcept;
void AQAV_SHA512(const std::uint8_t* p, std::size_t n, char out[SHA512TEXT_LEN]) noexcept;

// The same over a chosen SHA-1 compression variant, for tests and benchmarks.
void AQAV_SHA_WITH(sha::CompressFn fn, const std::uint8_t* p, std::size_t n,
                   char out[SHATEXT_LEN]) noexcept;
void AQAV_SHA256_WITH(sha256::CompressFn fn, const std::uint8_t* p, std::size_t n,
                      char out[SHA256TEXT_LEN]) noexcept;
void AQAV_SHA512_WITH(sha512::CompressFn fn, const std::uint8_t* p, std::size_t n,
                      char out[SHA512TEXT_LEN]) noexcept;

}  // namespace qav
