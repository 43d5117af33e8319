// BLAKE2s (RFC 7693) compression on AVX-512VL: each row of the state in a
// 128-bit register, every rotation one vprord, and each round's message
// vectors one permute each of the block in a 512-bit register. The rest
// is in engine/qavblake2_vec.h.
#include "qavblake2_vec.h"

#if defined(QAV_X86)

namespace qav::engine {

__attribute__((target("avx512f,avx512vl"))) void blake2s::compress_avx512(std::uint32_t* state,
                                                                          const std::uint8_t* blocks,
                                                                          std::size_t nblocks) noexcept
{
    Blake2Vec<Blake2sFns, true, true>::blocks(state, blocks, nblocks);
}

}  // namespace qav::engine

#endif  // the architecture
