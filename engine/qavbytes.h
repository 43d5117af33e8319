// Byte-order helpers: memcpy-based, so any alignment is fine and the
// compiler emits a plain (or byte-swapping) load.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Step routines are inlined wherever they are used: their constants and
// shifts fold into the instructions.
#define QAV_INLINE inline __attribute__((always_inline))

namespace qav {

inline std::uint32_t load_le32(const std::uint8_t* p) noexcept
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return v;
}

inline std::uint32_t load_be32(const std::uint8_t* p) noexcept
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap32(v);
    return v;
}

inline void store_le32(std::uint8_t* p, std::uint32_t v) noexcept
{
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

inline void store_be32(std::uint8_t* p, std::uint32_t v) noexcept
{
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

// The 64-bit forms load and store 8 bytes at once: a wider load of bytes
// written as two halves would wait for both stores to reach the cache.
inline void store_le64(std::uint8_t* p, std::uint64_t v) noexcept
{
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

inline void store_be64(std::uint8_t* p, std::uint64_t v) noexcept
{
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

inline std::uint64_t load_le64(const std::uint8_t* p) noexcept
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

// The n bytes at p, 0 < n <= 8, as a little-endian word zero-filled above
// them, in loads that stay within the bytes. By length class, not byte by
// byte: in the name look-up, a branch a byte cost the short call more than
// the look-up's own work.
inline std::uint64_t load_le_short(const std::uint8_t* p, std::size_t n) noexcept
{
    if (n >= 4) {
        const std::uint64_t lo = load_le32(p), hi = load_le32(p + n - 4);
        return lo | hi << (8 * (n - 4));
    }
    return std::uint64_t{p[0]} | std::uint64_t{p[n / 2]} << (8 * (n / 2)) | std::uint64_t{p[n - 1]} << (8 * (n - 1));
}

inline std::uint64_t load_be64(const std::uint8_t* p) noexcept
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
}

inline constexpr std::uint32_t rotl(std::uint32_t v, int s) noexcept
{
    return (v << s) | (v >> (32 - s));
}

}  // namespace qav
