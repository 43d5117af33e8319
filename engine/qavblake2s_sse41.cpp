// BLAKE2s (RFC 7693) compression with each row of the state in an SSE
// register: rotations by 16 and 8 are byte shuffles (SSSE3), by 12 and 7
// two shifts and an or; SSE4.1 builds the message vectors with pinsrd. The
// rest is in engine/qavblake2_vec.h.
#include "qavblake2_vec.h"

#if defined(QAV_X86)

namespace qav::engine {

__attribute__((target("sse4.1"))) void blake2s::compress_sse41(std::uint32_t* state, const std::uint8_t* blocks,
                                                               std::size_t nblocks) noexcept
{
    Blake2Vec<Blake2sFns, false, false>::blocks(state, blocks, nblocks);
}

}  // namespace qav::engine

#endif  // the architecture
