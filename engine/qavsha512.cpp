// SHA-512, FIPS 180-4: the portable engine on 64-bit words and the list of
// its CPU variants. It also serves SHA-384, SHA-512/224 and SHA-512/256.
#include "qavengine.h"
#include "qavsha2.h"

namespace qav::engine {

void sha512::compress_portable(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    sha2_blocks<Sha512Fns>(state, blocks, nblocks);
}

namespace {
constexpr BlockVariant<std::uint64_t> SHA512_VARIANTS[] = {
#if defined(QAV_X86)
    {{sha512::compress_avx512}, "sha512_avx512", cpu::AVX512},
    {{sha512::compress_avx2}, "sha512_avx2", cpu::AVX2},
#endif
    {{sha512::compress_portable}, "sha512_portable", 0},
};
}  // namespace

const std::span<const BlockVariant<std::uint64_t>> Sha512::variants = SHA512_VARIANTS;
constinit BlockDispatch<std::uint64_t> Sha512::chosen{SHA512_VARIANTS, true};

}  // namespace qav::engine
