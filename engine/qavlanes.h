// Multi-buffer ("lane") compression: one core runs the compression of
// several independent messages at once, message i in lane i of the vector
// registers (or, on the SHA extensions, two messages interleaved). MD5
// (RFC 1321), SHA-1 (FIPS 180-1) and SHA-256 (FIPS 180-4, also SHA-224).
//
// The seam: lane i's chaining state at states[i], its next blocks at
// blocks[i]; every lane takes the same nblocks. A variant moves the states
// and the message words into its own layout and back. There is no portable
// form: a CPU with no lane variant digests one message at a time.
#pragma once

#include "qavcpu.h"
#include "qavvariant.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qav::engine {

template <class Word>
using CompressLanes = void (*)(Word* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept;

template <class Word>
struct Lanes {
    std::size_t lanes;
    CompressLanes<Word> compress;
    // The fewest busy lanes that still beat the one-message engine, as
    // measured (bench_lanes): with fewer, the driver finishes the last
    // messages one at a time.
    std::size_t worth;
};
template <class Word>
using LaneVariant = Variant<Lanes<Word>>;
using LaneDispatch = Dispatch<Lanes<std::uint32_t>>;

// Ordered lists, fastest first by measurement; a list may hold nothing this
// CPU (or this architecture) runs.
struct Md5Lanes {
    static const std::span<const LaneVariant<std::uint32_t>> variants;
    static LaneDispatch chosen;
};
struct Sha1Lanes {
    static const std::span<const LaneVariant<std::uint32_t>> variants;
    static LaneDispatch chosen;
};
struct Sha256Lanes {
    static const std::span<const LaneVariant<std::uint32_t>> variants;
    static LaneDispatch chosen;
};

namespace md5 {
void lanes_avx2(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
    __asm__("qav_md5_lanes_avx2");
void lanes_avx2x2(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
    __asm__("qav_md5_lanes_avx2x2");
void lanes_avx512(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
    __asm__("qav_md5_lanes_avx512");
void lanes_avx512x2(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
    __asm__("qav_md5_lanes_avx512x2");
}  // namespace md5

namespace sha1 {
void lanes_avx2(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha1_lanes_avx2");
void lanes_avx512(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha1_lanes_avx512");
}  // namespace sha1

namespace sha256 {
void lanes_avx2(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha256_lanes_avx2");
void lanes_avx512(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha256_lanes_avx512");
void x2_shani(std::uint32_t* const* states, const std::uint8_t* const* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha256_x2_shani");
}  // namespace sha256

}  // namespace qav::engine
