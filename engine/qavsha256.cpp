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
constexpr Variant<std::uint32_t> SHA256_VARIANTS[] = {
#if defined(QAV_X86)
    {"sha256_shani", sha256::compress_shani, cpu::SHA_NI},
#endif
#if defined(QAV_ARM64)
    {"sha256_armce", sha256::compress_armce, cpu::ARM_SHA2},
#endif
    {"sha256_portable", sha256::compress_portable, 0},
};
}  // namespace

const std::span<const Variant<std::uint32_t>> Sha256::variants = SHA256_VARIANTS;
constinit Compress<std::uint32_t> Sha256::chosen = sha256::compress_portable;
namespace {
const Chooser<Sha256> choose_sha256;
}

}  // namespace qav::engine
