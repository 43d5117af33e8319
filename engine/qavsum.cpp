// The BSD checksum (4.3BSD sum, `sum -r`) and the System V checksum
// (`sum -s`), as coreutils computes them.
#include "qavcrc.h"

namespace qav::engine {

void bsdsum::compress_portable(std::uint32_t* state, const std::uint8_t* p, std::size_t n) noexcept
{
    std::uint32_t s = *state & 0xFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        s = (s >> 1) | ((s & 1) << 15);
        s = (s + p[i]) & 0xFFFFu;
    }
    *state = s;
}

// Addition modulo 2^32 is all there is: the compiler vectorizes it.
void sysvsum::compress_portable(std::uint32_t* state, const std::uint8_t* p, std::size_t n) noexcept
{
    std::uint32_t s = *state;
    for (std::size_t i = 0; i < n; ++i)
        s += p[i];
    *state = s;
}

void BsdSum::compress(Word* state, const std::uint8_t* bytes, std::size_t n) noexcept
{
    bsdsum::compress_portable(state, bytes, n);
}

void SysvSum::compress(Word* state, const std::uint8_t* bytes, std::size_t n) noexcept
{
    sysvsum::compress_portable(state, bytes, n);
}

namespace {
constexpr BlockVariant<std::uint32_t> BSDSUM_VARIANTS[] = {{{bsdsum::compress_portable}, "bsdsum_portable", 0}};
constexpr BlockVariant<std::uint32_t> SYSVSUM_VARIANTS[] = {{{sysvsum::compress_portable}, "sysvsum_portable", 0}};
}  // namespace

const std::span<const BlockVariant<std::uint32_t>> BsdSum::variants = BSDSUM_VARIANTS;
const std::span<const BlockVariant<std::uint32_t>> SysvSum::variants = SYSVSUM_VARIANTS;

}  // namespace qav::engine
