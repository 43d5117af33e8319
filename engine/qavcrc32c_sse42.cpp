// CRC-32C (RFC 3720, B.4) on the SSE4.2 crc32 instruction, which is this
// CRC's register step over 8 bytes: three stretches at once, so that the
// instruction's latency is covered, joined by moving the first two
// registers over the stretches after them (qavcrc_fold.h's shift tables).
#include "qavcrc.h"
#include "qavbytes.h"
#include "qavcrc_fold.h"

#if defined(QAV_X86)

#include <nmmintrin.h>

namespace qav::engine::crc32c {
namespace {

#define QAV_SSE42_TARGET __attribute__((target("sse4.2")))

using K = crcmath::Crc32cKind;

QAV_SSE42_TARGET QAV_INLINE std::uint32_t step8(std::uint32_t c, const std::uint8_t* p) noexcept
{
#if defined(__x86_64__)
    return static_cast<std::uint32_t>(_mm_crc32_u64(c, load_le64(p)));
#else
    return _mm_crc32_u32(_mm_crc32_u32(c, load_le32(p)), load_le32(p + 4));
#endif
}

template <std::size_t S>
constexpr crcmath::Shift<std::uint32_t> SHIFT = crcmath::shift_tables<true, std::uint32_t, K::POLY>(S);

// Whole runs of three stretches of S bytes.
template <std::size_t S>
QAV_SSE42_TARGET QAV_INLINE std::uint32_t three(std::uint32_t c, const std::uint8_t*& p, std::size_t& n) noexcept
{
    for (; n >= 3 * S; n -= 3 * S, p += 3 * S) {
        std::uint32_t a = c, b = 0, d = 0;
        for (std::size_t i = 0; i < S; i += 8) {
            a = step8(a, p + i);
            b = step8(b, p + S + i);
            d = step8(d, p + 2 * S + i);
        }
        c = crcmath::shift(SHIFT<2 * S>, a) ^ crcmath::shift(SHIFT<S>, b) ^ d;
    }
    return c;
}

}  // namespace

QAV_SSE42_TARGET void compress_sse42(std::uint32_t* state, const std::uint8_t* p, std::size_t n) noexcept
{
    std::uint32_t c = *state;
    c = three<1024>(c, p, n);
    c = three<128>(c, p, n);
    for (; n >= 8; n -= 8, p += 8)
        c = step8(c, p);
    for (; n > 0; --n, ++p)
        c = _mm_crc32_u8(c, *p);
    *state = c;
}

}  // namespace qav::engine::crc32c

#endif
