// BLAKE2b (RFC 7693) compression on 64-bit general registers with BMI2's
// rorx, which rotates into another register. The portable rounds of
// engine/qavblake2.h, compiled for it.
//
// One message is one chain of dependent operations, and the general
// registers run each in one cycle. Where vector operations take two, this
// form beats the vector ones, whose rows are the same chain, so it leads
// the list (bench/bench_blake2.cpp measures them; doc/performance.md).
#include "qavblake2.h"

#if defined(QAV_X86)

namespace qav::engine {

__attribute__((target("bmi,bmi2"))) void blake2b::compress_bmi2(std::uint64_t* state, const std::uint8_t* blocks,
                                                                std::size_t nblocks) noexcept
{
    blake2_blocks<Blake2bFns>(state, blocks, nblocks);
}

}  // namespace qav::engine

#endif  // the architecture
