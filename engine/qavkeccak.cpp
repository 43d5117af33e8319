// Keccak-f[1600], FIPS 202: the portable permutation, its block seam and
// the choice of CPU form.
#include "qavkeccak.h"

#include "qavbytes.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "qavkeccak_rounds.h"

namespace qav::engine::keccak {

void absorb_portable(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks, std::size_t rate) noexcept
{
    absorb_rate<WordOps>(state, blocks, nblocks, rate);
}

void permute_portable(std::uint64_t* state) noexcept { permute_state<WordOps>(state); }

constinit Dispatch<Permutation> chosen{KECCAK_VARIANTS, true};

}  // namespace qav::engine::keccak
