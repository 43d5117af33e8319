// SHA-1 (FIPS 180-1) in sixteen lanes on AVX-512: message i in lane i
// of the vector registers. SHA-1 is kept for compatibility and integrity checks, not for security.
#include "qavlanes.h"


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

namespace qav::engine::sha1 {

void lanes_avx512(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
{
    sha1_lanes<Avx512Lanes>(states, blocks, nblocks);
}

}  // namespace qav::engine::sha1

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // the architecture
