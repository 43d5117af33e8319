#include "qavcpu.h"

#include <cstdlib>
#include <cstring>

#if defined(QAV_X86)
#include <cpuid.h>
#endif
#if defined(QAV_ARM64)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace qav::cpu {
namespace {

std::uint32_t probe() noexcept
{
    std::uint32_t f = 0;
#if defined(QAV_X86)
    unsigned a, b, c, d;
    if (__get_cpuid_max(0, nullptr) < 7 || !__get_cpuid(1, &a, &b, &c, &d))
        return 0;
    const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19), osxsave = c & (1u << 27);
    const bool pclmul = c & (1u << 1), sse42 = c & (1u << 20);
    __cpuid_count(7, 0, a, b, c, d);
    const bool bmi1 = b & (1u << 3), bmi2 = b & (1u << 8), vpclmul = c & (1u << 10);
    if (ssse3)
        f |= SSSE3;
    if (ssse3 && sse41)
        f |= SSE41;
    if (sse42)
        f |= SSE42;
    if (ssse3 && sse41 && pclmul)
        f |= PCLMUL;
    if (bmi1 && bmi2)
        f |= BMI2;
    if (ssse3 && sse41 && (b & (1u << 29)))
        f |= SHA_NI;
    // AVX2 needs the OS to save the YMM registers (XCR0 bits 1 and 2),
    // AVX-512 also the opmask and ZMM registers (bits 5, 6 and 7).
    if (osxsave) {
        unsigned xlo, xhi;
        __asm__("xgetbv" : "=a"(xlo), "=d"(xhi) : "c"(0));
        const bool avx2 = b & (1u << 5);
        if ((xlo & 6u) == 6u && avx2 && bmi1 && bmi2) {
            f |= AVX2;
            const bool avx512 = (b & (1u << 16)) && (b & (1u << 17)) && (b & (1u << 30)) && (b & (1u << 31));
            if ((xlo & 0xE6u) == 0xE6u && avx512) {
                f |= AVX512;
                if (vpclmul && pclmul && sse41)
                    f |= VPCLMUL;
            }
        }
    }
#elif defined(QAV_ARM64)
    const unsigned long hw = getauxval(AT_HWCAP);
    if (hw & HWCAP_SHA1)
        f |= ARM_SHA1;
    if (hw & HWCAP_SHA2)
        f |= ARM_SHA2;
    if (hw & HWCAP_SHA3)
        f |= ARM_SHA3;
    if (hw & HWCAP_CRC32)
        f |= ARM_CRC32;
    if (hw & HWCAP_PMULL)
        f |= ARM_PMULL;
#endif
    return f;
}

}  // namespace

std::uint32_t parse_names(const char* list) noexcept
{
    struct Name {
        const char* text;
        Feature feature;
    };
    static constexpr Name names[] = {
        {"sha_ni", SHA_NI}, {"avx2", AVX2},       {"ssse3", SSSE3},         {"sse41", SSE41}, {"sse42", SSE42},
        {"pclmul", PCLMUL}, {"bmi2", BMI2},       {"avx512", AVX512},       {"vpclmul", VPCLMUL},
        {"arm_sha1", ARM_SHA1}, {"arm_sha2", ARM_SHA2}, {"arm_sha3", ARM_SHA3}, {"arm_crc32", ARM_CRC32},
        {"arm_pmull", ARM_PMULL}};
    std::uint32_t f = 0;
    while (list != nullptr && *list != '\0') {
        const std::size_t n = std::strcspn(list, ",");
        for (const Name& name : names)
            if (std::strlen(name.text) == n && std::strncmp(list, name.text, n) == 0)
                f |= name.feature;
        list += n;
        if (*list == ',')
            ++list;
    }
    return f;
}

std::uint32_t features() noexcept
{
    static const std::uint32_t f = probe() & ~parse_names(std::getenv("QAV_CPU_OFF"));
    return f;
}

}  // namespace qav::cpu
