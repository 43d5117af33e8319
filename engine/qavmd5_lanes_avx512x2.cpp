// MD5 (RFC 1321) in 32 lanes on AVX-512, two vectors of lanes interleaved:
// message i in lane i. MD5 is kept for compatibility and integrity checks, not for security.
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

namespace qav::engine::md5 {

void lanes_avx512x2(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
{
    md5_lanes<Pair<Avx512Lanes>>(states, blocks, nblocks);
}

}  // namespace qav::engine::md5

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // the architecture
