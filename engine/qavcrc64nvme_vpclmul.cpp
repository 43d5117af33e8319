// CRC-64/NVME (the NVM Express NVM Command Set's 64-bit CRC) with
// carry-less multiply folding on 512-bit registers (VPCLMULQDQ, AVX-512):
// qavcrc_x86.h's folding with this polynomial's constants, one register
// from 64 bytes, the 128-bit form below.
#include "qavcrc.h"
#include "qavcrc_x86.h"

#if defined(QAV_X86)

namespace qav::engine::crc64nvme {

QAV_VPCLMUL_TARGET void compress_vpclmul(std::uint64_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
{
    crcx86::update512<crcmath::Crc64NvmeKind>(state, bytes, n, compress_portable);
}

}  // namespace qav::engine::crc64nvme

#endif
