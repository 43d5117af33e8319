// CRC-32 (ISO 3309, zlib and gzip's, RFC 1952) with carry-less multiply folding (PCLMULQDQ):
// eight 128-bit lanes, then one, Barrett's reduction at the end.
#include "qavcrc.h"
#include "qavcrc_x86.h"

#if defined(QAV_X86)

namespace qav::engine::crc32b {

QAV_PCLMUL_TARGET void compress_pclmul(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
{
    crcx86::update<crcmath::Crc32bKind>(state, bytes, n, compress_portable);
}

}  // namespace qav::engine::crc32b

#endif
