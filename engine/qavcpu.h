// What the CPU offers the engines, probed once in one place. Every
// variant names the features it needs, and dispatch takes the first
// variant of an engine's list that this CPU runs.
//
// QAV_CPU_OFF, a comma-separated list of feature names (those of
// parse_names: sha_ni, avx2, ssse3, sse41, sse42, pclmul, bmi2, avx512, vpclmul,
// arm_sha1, arm_sha2, arm_sha3, arm_crc32, arm_pmull), makes the probe treat
// the CPU as lacking them: the tests use it to run on the variants behind
// the fastest.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define QAV_X86 1
#endif
#if defined(__aarch64__) && defined(__linux__)
#define QAV_ARM64 1
#endif

namespace qav::cpu {

enum Feature : std::uint32_t {
    SHA_NI = 1u << 0,    // x86 SHA extensions, with SSSE3 and SSE4.1
    AVX2 = 1u << 1,      // AVX2, BMI1 and BMI2, with the YMM state saved by the OS
    ARM_SHA1 = 1u << 2,  // ARMv8 Cryptography Extensions, SHA-1
    ARM_SHA2 = 1u << 3,  // ARMv8 Cryptography Extensions, SHA-256
    SSSE3 = 1u << 4,     // x86 SSSE3 (pshufb), for the digest texts
    SSE41 = 1u << 5,     // x86 SSE4.1, with SSSE3
    PCLMUL = 1u << 6,    // x86 carry-less multiply (PCLMULQDQ), with SSE4.1
    BMI2 = 1u << 7,      // x86 BMI1 and BMI2 (andn, rorx), without any vector state
    AVX512 = 1u << 8,    // AVX-512 F, VL, BW and DQ, with AVX2 and the ZMM state saved by the OS
    VPCLMUL = 1u << 9,   // VPCLMULQDQ on 512-bit registers, with AVX512 and PCLMUL
    ARM_SHA3 = 1u << 10, // ARMv8.2 SHA-3 instructions (eor3, rax1, xar, bcax)
    ARM_CRC32 = 1u << 11,// ARMv8 CRC32 instructions
    ARM_PMULL = 1u << 12,// ARMv8 64-bit polynomial multiply (pmull, pmull2)
    SSE42 = 1u << 13,    // x86 SSE4.2 (the crc32 instruction)
};

// The features this process may use: probed at the first call, less those
// QAV_CPU_OFF names.
std::uint32_t features() noexcept;

inline bool has(std::uint32_t needs) noexcept { return (features() & needs) == needs; }

// The features of a QAV_CPU_OFF value; unknown names are ignored.
std::uint32_t parse_names(const char* list) noexcept;

}  // namespace qav::cpu
