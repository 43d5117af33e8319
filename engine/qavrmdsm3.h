// RIPEMD-160 (Dobbertin, Bosselaers and Preneel, 1996) and SM3 (GB/T
// 32905-2016): their engines. Both are there for interoperability with
// systems that name them; each has only its portable form.
#pragma once

#include "qavengine.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qav::engine {

namespace ripemd160 {
void compress_portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_ripemd160_portable");
}  // namespace ripemd160

namespace sm3 {
void compress_portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sm3_portable");
}  // namespace sm3

// 64-byte blocks, little-endian words and bit count, as MD4 and MD5.
struct Ripemd160 : Shape<std::uint32_t, 5, 64, 8, Order::little> {
    static void compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    {
        ripemd160::compress_portable(state, blocks, nblocks);
    }
    static const std::span<const BlockVariant<Word>> variants;
};

// 64-byte blocks, big-endian words and bit count, as SHA-256.
struct Sm3 : Shape<std::uint32_t, 8, 64, 8, Order::big> {
    static void compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    {
        sm3::compress_portable(state, blocks, nblocks);
    }
    static const std::span<const BlockVariant<Word>> variants;
};

}  // namespace qav::engine
