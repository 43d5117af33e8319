// Keccak-f[1600] (FIPS 202) on BMI1 and BMI2: chi's ~b & c is one andn
// and rho's rotations are rorx, which leave their source intact, so the
// rounds need no copies for either and no complemented lanes. The rounds
// are the portable form's, on the same plain words (WordOps), compiled for
// BMI2.
#include "qavkeccak.h"

#include "qavbytes.h"

#if defined(QAV_X86)

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("bmi,bmi2")
#endif

#include "qavkeccak_rounds.h"

namespace qav::engine::keccak {

void absorb_bmi2(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks, std::size_t rate) noexcept
{
    absorb_rate<WordOps>(state, blocks, nblocks, rate);
}

void permute_bmi2(std::uint64_t* state) noexcept { permute_state<WordOps>(state); }

}  // namespace qav::engine::keccak

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
