// SHA-256 (FIPS 180-4) in sixteen lanes on AVX-512: message i in lane i
// of the vector registers. It also serves SHA-224.
#include "qavlanes.h"
#include "qavsha2.h"

#if defined(QAV_X86)

#include "qavintrin.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl,avx512bw,avx512dq"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw,avx512dq")
#endif

#include "qavlanes_avx512.h"
#include "qavlanes_rounds.h"

namespace qav::engine::sha256 {

void lanes_avx512(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
{
    sha256_lanes<Avx512Lanes>(states, blocks, SHA256_K, nblocks);
}

}  // namespace qav::engine::sha256

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // the architecture
