// HMAC (RFC 2104, FIPS 198-1) over any algorithm of the table that has it:
// the digest of (K0 xor opad) and the digest of (K0 xor ipad) and the
// message, where K0 is the key, or its digest when it is longer than the
// block, zero-filled to the block.
#pragma once

#include "qavtable.h"

#include <cstddef>
#include <cstdint>

namespace qav {

// An HMAC in progress is two ordinary streams of the algorithm: the inner
// digest, which takes the message, and the outer one, which has taken its
// key block and waits for the inner digest. An algorithm with a keyed mode
// of its own (algo.keyed_init) uses that instead, in the inner stream
// alone.

// Whether `algo` has an HMAC of `length` bytes: its own length, or any a
// keyed mode of its own allows.
inline bool hmac_allows(const Algorithm* algo, std::size_t length) noexcept
{
    return algo != nullptr && algo->hmac && (length == algo->digest_size || algo->keyed_init != nullptr);
}

// Keys the pair with the n bytes at key; any length, none included. The
// digest is `length` bytes (0: the algorithm's own); only a keyed mode
// allows another.
void hmac_init(const Algorithm& algo, const std::uint8_t* key, std::size_t n, Stream& inner, Stream& outer,
               std::size_t length = 0) noexcept;

// The HMAC of what the inner stream has taken: algo.digest_size bytes.
// Both streams are spent.
void hmac_final(const Algorithm& algo, Stream& inner, Stream& outer, std::uint8_t* mac) noexcept;

// The HMAC of the n bytes at p under the kn bytes at key.
void hmac(const Algorithm& algo, const std::uint8_t* key, std::size_t kn, const std::uint8_t* p, std::size_t n,
          std::uint8_t* mac, std::size_t length = 0) noexcept;

}  // namespace qav
