// The compression engines. Each is a block function over whole blocks,
// compress(state, blocks, nblocks), with its framing parameters; the
// digest services frame messages and render digests from these alone.
//
// MD4 (RFC 1320), MD5 (RFC 1321) and SHA-1 (FIPS 180-1) are kept for
// compatibility and integrity checks; none of them is fit for security.
// SHA-256 and SHA-512 (FIPS 180-4) also serve SHA-224, SHA-384 and
// SHA-512/t, which differ only in initial state and digest length.
//
// An engine with CPU variants keeps one ordered list of them
// (qavvariant.h); the tests, the benchmarks and the schedule check walk
// the same list that dispatch chooses from.
#pragma once

#include "qavcpu.h"
#include "qavvariant.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qav::engine {

template <class Word>
using Compress = void (*)(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept;

// A block function's variant, and the dispatch of an engine that has more
// than one.
template <class Word>
struct Blocks {
    Compress<Word> compress;
};
template <class Word>
using BlockVariant = Variant<Blocks<Word>>;
template <class Word>
using BlockDispatch = Dispatch<Blocks<Word>>;

// The byte order of the message words and of the length field.
enum class Order { little, big };

// What every engine says of itself:
//   Word, STATE_WORDS, BLOCK (bytes), LENGTH (bytes of the length field), ORDER,
//   compress(state, blocks, nblocks): the variant this CPU runs,
//   variants: the ordered list, and chosen, its dispatch, where it has several.
template <class W, std::size_t Words, std::size_t Block, std::size_t Length, Order ByteOrder>
struct Shape {
    using Word = W;
    static constexpr std::size_t STATE_WORDS = Words;
    static constexpr std::size_t BLOCK = Block;
    static constexpr std::size_t LENGTH = Length;
    static constexpr Order ORDER = ByteOrder;
};

struct Md5 : Shape<std::uint32_t, 4, 64, 8, Order::little> {
    static void compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept;
    static const std::span<const BlockVariant<Word>> variants;
};

struct Md4 : Shape<std::uint32_t, 4, 64, 8, Order::little> {
    static void compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept;
    static const std::span<const BlockVariant<Word>> variants;
};

struct Sha1 : Shape<std::uint32_t, 5, 64, 8, Order::big> {
    static BlockDispatch<Word> chosen;
    static void compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    {
        chosen->compress(state, blocks, nblocks);
    }
    static const std::span<const BlockVariant<Word>> variants;
};

struct Sha256 : Shape<std::uint32_t, 8, 64, 8, Order::big> {
    static BlockDispatch<Word> chosen;
    static void compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    {
        chosen->compress(state, blocks, nblocks);
    }
    static const std::span<const BlockVariant<Word>> variants;
};

struct Sha512 : Shape<std::uint64_t, 8, 128, 16, Order::big> {
    static BlockDispatch<Word> chosen;
    static void compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    {
        chosen->compress(state, blocks, nblocks);
    }
    static const std::span<const BlockVariant<Word>> variants;
};

// The variants themselves, each defined in a unit of its own; only those of
// this architecture are built and listed.
namespace sha1 {
void compress_portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha1_portable");
void compress_shani(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha1_shani");
void compress_avx2(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha1_avx2");
void compress_armce(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha1_armce");
}  // namespace sha1

namespace sha256 {
void compress_portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha256_portable");
void compress_shani(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha256_shani");
void compress_armce(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha256_armce");
}  // namespace sha256

namespace sha512 {
void compress_portable(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha512_portable");
void compress_avx2(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha512_avx2");
void compress_avx512(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    __asm__("qav_sha512_avx512");
}  // namespace sha512

}  // namespace qav::engine
