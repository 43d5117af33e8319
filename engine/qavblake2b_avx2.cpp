// BLAKE2b (RFC 7693) compression with each row of the state in an AVX2
// register: rotations by 32, 24 and 16 are shuffles, by 63 an add, a shift
// and an or; the rest is in engine/qavblake2_vec.h.
#include "qavblake2_vec.h"

#if defined(QAV_X86)

namespace qav::engine {

__attribute__((target("avx2"))) void blake2b::compress_avx2(std::uint64_t* state, const std::uint8_t* blocks,
                                                            std::size_t nblocks) noexcept
{
    Blake2Vec<Blake2bFns, false, false>::blocks(state, blocks, nblocks);
}

}  // namespace qav::engine

#endif  // the architecture
