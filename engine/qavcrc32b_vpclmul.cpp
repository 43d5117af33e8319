// CRC-32 (ISO 3309, zlib and gzip's, RFC 1952) with carry-less multiply folding on
// 512-bit registers (VPCLMULQDQ, AVX-512): eight registers in flight over
// long inputs, one register from 64 bytes, the 128-bit form below.
#include "qavcrc.h"
#include "qavcrc_x86.h"

#if defined(QAV_X86)

namespace qav::engine::crc32b {

QAV_VPCLMUL_TARGET void compress_vpclmul(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
{
    crcx86::update512<crcmath::Crc32bKind>(state, bytes, n, compress_portable);
}

}  // namespace qav::engine::crc32b

#endif
