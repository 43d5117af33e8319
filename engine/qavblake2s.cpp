// BLAKE2s, RFC 7693: the portable engine on 32-bit words and the list of
// its CPU variants.
#include "qavblake2.h"

namespace qav::engine {

void blake2s::compress_portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    blake2_blocks<Blake2sFns>(state, blocks, nblocks);
}

// Fastest first as bench/bench_blake2.cpp measures them: the scalar
// rounds, then the vector forms, whose simple operations may take two
// cycles against one on the general registers.
namespace {
constexpr BlockVariant<std::uint32_t> BLAKE2S_VARIANTS[] = {
#if defined(QAV_X86)
    {{blake2s::compress_bmi2}, "blake2s_bmi2", cpu::BMI2},
    {{blake2s::compress_avx512}, "blake2s_avx512", cpu::AVX512},
    {{blake2s::compress_sse41}, "blake2s_sse41", cpu::SSE41},
#endif
    {{blake2s::compress_portable}, "blake2s_portable", 0},
};
}  // namespace

const std::span<const BlockVariant<std::uint32_t>> Blake2s::variants = BLAKE2S_VARIANTS;
constinit BlockDispatch<std::uint32_t> Blake2s::chosen{BLAKE2S_VARIANTS, true};

}  // namespace qav::engine
