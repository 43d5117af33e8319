// SHA-256, FIPS 180-4: the portable engine and the list of its CPU
// variants. It also serves SHA-224.
#include "qavengine.h"
#include "qavsha2.h"

namespace qav::engine {

void sha256::compress_portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    sha2_blocks<Sha256Fns>(state, blocks, nblocks);
}

namespace {
constexpr BlockVariant<std::uint32_t> SHA256_VARIANTS[] = {
#if defined(QAV_X86)
    {{sha256::compress_shani}, "sha256_shani", cpu::SHA_NI},
#endif
#if defined(QAV_ARM64)
    {{sha256::compress_armce}, "sha256_armce", cpu::ARM_SHA2},
#endif
    {{sha256::compress_portable}, "sha256_portable", 0},
};
}  // namespace

const std::span<const BlockVariant<std::uint32_t>> Sha256::variants = SHA256_VARIANTS;
constinit BlockDispatch<std::uint32_t> Sha256::chosen{SHA256_VARIANTS, true};

}  // namespace qav::engine
