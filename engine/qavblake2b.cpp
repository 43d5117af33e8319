// BLAKE2b, RFC 7693: the portable engine on 64-bit words and the list of
// its CPU variants.
#include "qavblake2.h"

namespace qav::engine {

void blake2b::compress_portable(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    blake2_blocks<Blake2bFns>(state, blocks, nblocks);
}

// Fastest first as bench/bench_blake2.cpp measures them: the scalar
// rounds, then the vector forms, whose simple operations may take two
// cycles against one on the general registers.
namespace {
constexpr BlockVariant<std::uint64_t> BLAKE2B_VARIANTS[] = {
#if defined(QAV_X86)
    {{blake2b::compress_bmi2}, "blake2b_bmi2", cpu::BMI2},
    {{blake2b::compress_avx512}, "blake2b_avx512", cpu::AVX512},
    {{blake2b::compress_avx2}, "blake2b_avx2", cpu::AVX2},
#endif
    {{blake2b::compress_portable}, "blake2b_portable", 0},
};
}  // namespace

const std::span<const BlockVariant<std::uint64_t>> Blake2b::variants = BLAKE2B_VARIANTS;
constinit BlockDispatch<std::uint64_t> Blake2b::chosen{BLAKE2B_VARIANTS, true};

}  // namespace qav::engine
