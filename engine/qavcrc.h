// Cyclic redundancy checks and byte sums over the polynomial
// x^32 + x^26 + x^23 + x^22 + x^16 + x^12 + x^11 + x^10 + x^8 + x^7 + x^5 + x^4 + x^2 + x + 1
// (0x04C11DB7):
//   CRC32B: the CRC-32 of ISO 3309 / ITU-T V.42 as zlib, gzip (RFC 1952),
//     zip and PNG compute it: reflected, register preset to all ones,
//     complemented at the end (CRC-32/ISO-HDLC).
//   CKSUM: POSIX cksum: not reflected, preset to zero, the message followed
//     by its length in bytes, least significant byte first and only as many
//     bytes as it needs, then complemented. cksum prints "CRC LENGTH" in
//     decimal.
//   BSD sum (sum -r) and System V sum (sum -s), 16-bit sums, printed by
//     coreutils with their block counts.
//
// And over other polynomials:
//   CRC32C: CRC-32C (Castagnoli, 0x1EDC6F41, RFC 3720), reflected, preset
//     to all ones, complemented at the end.
//   CRC64NVME: the 64-bit CRC of the NVM Express NVM Command Set
//     (CRC-64/NVME), reflected 0x9A6C9329AC4BC9B5, preset to all ones,
//     complemented at the end; its check value is 0xae8b14860a799888.
//
// These have no blocks and no framing: each engine's seam is
// compress(state, bytes, n) over any number of bytes (a block of one byte),
// and its state after n bytes continues with the next, so streams and
// contexts feed pieces of any size. The state is one word, 32 bits but for
// CRC64NVME's 64: start it with INIT and read the result with the engine's
// finishing function.
#pragma once

#include "qavengine.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qav::engine {

// The zlib CRC-32. State: the CRC register, reflected (as zlib's crc32()
// keeps it between calls, but not complemented). crc32b_final gives the
// CRC-32, which `cksum -a crc32b` prints as 8 lower-case hex digits.
struct Crc32b {
    using Word = std::uint32_t;
    static constexpr std::size_t STATE_WORDS = 1;
    static constexpr std::size_t BLOCK = 1;
    static constexpr Word INIT = 0xFFFFFFFFu;
    static BlockDispatch<Word> chosen;
    static void compress(Word* state, const std::uint8_t* bytes, std::size_t n) noexcept { chosen->compress(state, bytes, n); }
    static const std::span<const BlockVariant<Word>> variants;
    static constexpr Word final(Word state) noexcept { return ~state; }
};

// The POSIX cksum CRC. State: the CRC register, not reflected, over the
// message bytes only. cksum_final appends the length (the caller counts the
// bytes, as a 64-bit number) and complements.
struct Cksum {
    using Word = std::uint32_t;
    static constexpr std::size_t STATE_WORDS = 1;
    static constexpr std::size_t BLOCK = 1;
    static constexpr Word INIT = 0;
    static BlockDispatch<Word> chosen;
    static void compress(Word* state, const std::uint8_t* bytes, std::size_t n) noexcept { chosen->compress(state, bytes, n); }
    static const std::span<const BlockVariant<Word>> variants;
    static Word final(Word state, std::uint64_t length) noexcept;
};

// CRC-32C (Castagnoli, RFC 3720, B.4, as iSCSI, ext4 and Btrfs compute
// it): reflected over 0x1EDC6F41, preset to all ones, complemented at the
// end. The package's contexts carry it as their check, and the table has it.
struct Crc32c {
    using Word = std::uint32_t;
    static constexpr std::size_t STATE_WORDS = 1;
    static constexpr std::size_t BLOCK = 1;
    static constexpr Word INIT = 0xFFFFFFFFu;
    static BlockDispatch<Word> chosen;
    static void compress(Word* state, const std::uint8_t* bytes, std::size_t n) noexcept { chosen->compress(state, bytes, n); }
    static const std::span<const BlockVariant<Word>> variants;
    static constexpr Word final(Word state) noexcept { return ~state; }
};

// CRC-64/NVME. State: the reflected register, not complemented.
struct Crc64Nvme {
    using Word = std::uint64_t;
    static constexpr std::size_t STATE_WORDS = 1;
    static constexpr std::size_t BLOCK = 1;
    static constexpr Word INIT = ~Word{0};
    static BlockDispatch<Word> chosen;
    static void compress(Word* state, const std::uint8_t* bytes, std::size_t n) noexcept { chosen->compress(state, bytes, n); }
    static const std::span<const BlockVariant<Word>> variants;
    static constexpr Word final(Word state) noexcept { return ~state; }
};

// BSD sum: per byte, rotate the 16-bit sum right by one and add the byte.
// State: the 16-bit sum (in a 32-bit word). `sum -r` prints
// "%05u %5u" of the sum and the count of 1024-byte blocks, rounded up.
struct BsdSum {
    using Word = std::uint32_t;
    static constexpr std::size_t STATE_WORDS = 1;
    static constexpr std::size_t BLOCK = 1;
    static constexpr Word INIT = 0;
    static constexpr std::uint64_t UNIT = 1024;
    static void compress(Word* state, const std::uint8_t* bytes, std::size_t n) noexcept;
    static const std::span<const BlockVariant<Word>> variants;
    static constexpr Word final(Word state) noexcept { return state & 0xFFFFu; }
};

// System V sum: the bytes summed modulo 2^32, folded to 16 bits at the end.
// `sum -s` prints "%u %u" of the sum and the count of 512-byte blocks,
// rounded up.
struct SysvSum {
    using Word = std::uint32_t;
    static constexpr std::size_t STATE_WORDS = 1;
    static constexpr std::size_t BLOCK = 1;
    static constexpr Word INIT = 0;
    static constexpr std::uint64_t UNIT = 512;
    static void compress(Word* state, const std::uint8_t* bytes, std::size_t n) noexcept;
    static const std::span<const BlockVariant<Word>> variants;
    static constexpr Word final(Word state) noexcept
    {
        const Word r = (state & 0xFFFFu) + (state >> 16);
        return (r & 0xFFFFu) + (r >> 16);
    }
};

// The block count the sums print: length / unit, rounded up.
constexpr std::uint64_t sum_blocks(std::uint64_t length, std::uint64_t unit) noexcept
{
    return length / unit + (length % unit != 0);
}

// The variants, each in a unit of its own; only those of this architecture
// are built and listed.
namespace crc32b {
void compress_portable(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_crc32b_portable");
void compress_pclmul(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_crc32b_pclmul");
void compress_vpclmul(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_crc32b_vpclmul");
void compress_armcrc(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_crc32b_armcrc");
}  // namespace crc32b

namespace cksum {
void compress_portable(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_cksum_portable");
void compress_pclmul(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_cksum_pclmul");
void compress_vpclmul(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_cksum_vpclmul");
void compress_pmull(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_cksum_pmull");
}  // namespace cksum

namespace crc32c {
void compress_portable(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_crc32c_portable");
void compress_sse42(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_crc32c_sse42");
void compress_vpclmul(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_crc32c_vpclmul");
void compress_armcrc(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_crc32c_armcrc");
}  // namespace crc32c

namespace crc64nvme {
void compress_portable(std::uint64_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_crc64nvme_portable");
void compress_pclmul(std::uint64_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_crc64nvme_pclmul");
void compress_vpclmul(std::uint64_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_crc64nvme_vpclmul");
void compress_pmull(std::uint64_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_crc64nvme_pmull");
}  // namespace crc64nvme

namespace bsdsum {
void compress_portable(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_bsdsum_portable");
}
namespace sysvsum {
void compress_portable(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
    __asm__("qav_sysvsum_portable");
}

}  // namespace qav::engine
