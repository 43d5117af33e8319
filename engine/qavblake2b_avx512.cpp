// BLAKE2b (RFC 7693) compression on AVX-512VL: each row of the state in a
// 256-bit register, every rotation one vprorq, and each round's message
// vectors one two-register permute each of the block in two 512-bit
// registers. The rest is in engine/qavblake2_vec.h.
#include "qavblake2_vec.h"

#if defined(QAV_X86)

namespace qav::engine {

__attribute__((target("avx512f,avx512vl"))) void blake2b::compress_avx512(std::uint64_t* state,
                                                                          const std::uint8_t* blocks,
                                                                          std::size_t nblocks) noexcept
{
    Blake2Vec<Blake2bFns, true, true>::blocks(state, blocks, nblocks);
}

}  // namespace qav::engine

#endif  // the architecture
