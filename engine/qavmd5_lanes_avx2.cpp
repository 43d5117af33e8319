// MD5 (RFC 1321) in eight lanes on AVX2: message i in lane i
// of the vector registers. MD5 is kept for compatibility and integrity checks, not for security.
#include "qavlanes.h"


#if defined(QAV_X86)

#include "qavintrin.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "qavlanes_avx2.h"
#include "qavlanes_rounds.h"

namespace qav::engine::md5 {

void lanes_avx2(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
{
    md5_lanes<Avx2Lanes>(states, blocks, nblocks);
}

}  // namespace qav::engine::md5

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // the architecture
