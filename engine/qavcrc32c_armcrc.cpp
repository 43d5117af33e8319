// CRC-32C (RFC 3720, B.4) on the ARMv8 CRC32 instructions, whose crc32cx
// is this CRC's register step over 8 bytes.
#include "qavcrc.h"
#include "qavbytes.h"

#if defined(QAV_ARM64)

#include <arm_acle.h>

namespace qav::engine::crc32c {

__attribute__((target("+crc"))) void compress_armcrc(std::uint32_t* state, const std::uint8_t* p,
                                                     std::size_t n) noexcept
{
    std::uint32_t c = *state;
    for (; n >= 32; n -= 32, p += 32) {
        c = __crc32cd(c, load_le64(p));
        c = __crc32cd(c, load_le64(p + 8));
        c = __crc32cd(c, load_le64(p + 16));
        c = __crc32cd(c, load_le64(p + 24));
    }
    for (; n >= 8; n -= 8, p += 8)
        c = __crc32cd(c, load_le64(p));
    for (; n > 0; --n, ++p)
        c = __crc32cb(c, *p);
    *state = c;
}

}  // namespace qav::engine::crc32c

#endif
