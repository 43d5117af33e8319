// CRC-64/NVME (the NVM Express NVM Command Set's 64-bit CRC) with
// carry-less multiply folding (PCLMULQDQ): qavcrc_x86.h's eight 128-bit
// lanes with this polynomial's constants, Barrett's reduction to 64 bits.
#include "qavcrc.h"
#include "qavcrc_x86.h"

#if defined(QAV_X86)

namespace qav::engine::crc64nvme {

QAV_PCLMUL_TARGET void compress_pclmul(std::uint64_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
{
    crcx86::update<crcmath::Crc64NvmeKind>(state, bytes, n, compress_portable);
}

}  // namespace qav::engine::crc64nvme

#endif
