// CRC-32C (RFC 3720, B.4) with carry-less multiply folding on 512-bit
// registers (VPCLMULQDQ, AVX-512) over long inputs, qavcrc_x86.h's folding
// with Castagnoli's constants; short inputs and the last bytes on the
// crc32 instruction (qavcrc32c_sse42.cpp).
#include "qavcrc.h"
#include "qavcrc_x86.h"

#if defined(QAV_X86)

namespace qav::engine::crc32c {

QAV_VPCLMUL_TARGET void compress_vpclmul(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
{
    if (n < 256) {
        compress_sse42(state, bytes, n);
        return;
    }
    crcx86::update512<crcmath::Crc32cKind>(state, bytes, n, compress_sse42);
}

}  // namespace qav::engine::crc32c

#endif
