// Keccak-f[1600], FIPS 202, 3.3 and 3.4: the permutation of SHA-3 and
// SHAKE, and its block seam for each rate.
//
// The state is 25 64-bit lanes, lane (x, y) at state[x + 5y], each the
// little-endian word of bytes 8(x + 5y) .. 8(x + 5y) + 7 of the state's
// byte string (FIPS 202, B.1), so on a big-endian CPU a lane still holds
// the same value and only the loads and stores of bytes swap.
//
// Every CPU form of the permutation is one entry of KECCAK_VARIANTS; the
// variant list of each rate, which dispatch, the tests and the benchmarks
// read, is made from that one list, so the rates cannot disagree on order.
#pragma once

#include "qavcpu.h"
#include "qavengine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace qav::engine {

namespace keccak {

inline constexpr std::size_t LANES = 25;
inline constexpr std::size_t STATE_BYTES = 8 * LANES;  // 1600 bits
inline constexpr int ROUNDS = 24;                      // Keccak-f[1600]: 12 + 2 l, l = 6

// The bare permutation, for squeezing.
using Permute = void (*)(std::uint64_t* state) noexcept;
// Whole blocks of `rate` bytes (a multiple of 8, at most 200): each XORed
// into the state's first rate / 8 lanes, then the permutation.
using Absorb = void (*)(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks,
                        std::size_t rate) noexcept;

// A form of the permutation; its name is also the absorb function's symbol.
struct Permutation {
    Absorb absorb;
    Permute permute;
};
using PermutationVariant = Variant<Permutation>;

void absorb_portable(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks,
                     std::size_t rate) noexcept __asm__("qav_keccak_portable");
void permute_portable(std::uint64_t* state) noexcept __asm__("qav_keccak_portable_permute");
void absorb_bmi2(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks,
                 std::size_t rate) noexcept __asm__("qav_keccak_bmi2");
void permute_bmi2(std::uint64_t* state) noexcept __asm__("qav_keccak_bmi2_permute");
void absorb_avx512(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks,
                   std::size_t rate) noexcept __asm__("qav_keccak_avx512");
void permute_avx512(std::uint64_t* state) noexcept __asm__("qav_keccak_avx512_permute");
void absorb_armsha3(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks,
                    std::size_t rate) noexcept __asm__("qav_keccak_armsha3");
void permute_armsha3(std::uint64_t* state) noexcept __asm__("qav_keccak_armsha3_permute");

// Fastest first, the portable form last; only this architecture's forms.
inline constexpr PermutationVariant KECCAK_VARIANTS[] = {
#if defined(QAV_X86)
    {{absorb_avx512, permute_avx512}, "keccak_avx512", cpu::AVX512},
    {{absorb_bmi2, permute_bmi2}, "keccak_bmi2", cpu::BMI2},
#endif
#if defined(QAV_ARM64)
    {{absorb_armsha3, permute_armsha3}, "keccak_armsha3", cpu::ARM_SHA3},
#endif
    {{absorb_portable, permute_portable}, "keccak_portable", 0},
};
inline constexpr std::size_t NVARIANTS = std::size(KECCAK_VARIANTS);

// The variant dispatch runs, for every rate.
extern Dispatch<Permutation> chosen;

inline void permute(std::uint64_t* state) noexcept { chosen->permute(state); }

// Entry I of the list, for blocks of RATE bytes, in the shape of every
// other engine's compress.
template <std::size_t RATE, std::size_t I>
void absorb_at(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    KECCAK_VARIANTS[I].absorb(state, blocks, nblocks, RATE);
}

template <std::size_t RATE, std::size_t... I>
constexpr std::array<BlockVariant<std::uint64_t>, NVARIANTS> variants_of(std::index_sequence<I...>) noexcept
{
    return {{{{absorb_at<RATE, I>}, KECCAK_VARIANTS[I].name, KECCAK_VARIANTS[I].needs}...}};
}

template <std::size_t RATE>
inline constexpr std::array<BlockVariant<std::uint64_t>, NVARIANTS> VARIANTS_OF =
    variants_of<RATE>(std::make_index_sequence<NVARIANTS>{});

}  // namespace keccak

// The engine of one rate: 168 bytes SHAKE128, 144 SHA3-224, 136 SHA3-256
// and SHAKE256, 104 SHA3-384, 72 SHA3-512 (FIPS 202, 6.1 and 6.2: the rate
// is 1600 bits less twice the capacity's security).
template <std::size_t RATE>
struct Keccak {
    static_assert(RATE % 8 == 0 && RATE > 0 && RATE < keccak::STATE_BYTES);
    using Word = std::uint64_t;
    static constexpr std::size_t STATE_WORDS = keccak::LANES;
    static constexpr std::size_t BLOCK = RATE;

    static void compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    {
        keccak::chosen->absorb(state, blocks, nblocks, RATE);
    }
    static void permute(Word* state) noexcept { keccak::chosen->permute(state); }
    static constexpr std::span<const BlockVariant<Word>> variants{keccak::VARIANTS_OF<RATE>};
};

}  // namespace qav::engine
