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
    __cpuid_count(7, 0, a, b, c, d);
    if (ssse3)
        f |= SSSE3;
    if (ssse3 && sse41 && (b & (1u << 29)))
        f |= SHA_NI;
    // AVX2 needs the OS to save the YMM registers: XCR0 bits 1 and 2.
    if (osxsave) {
        unsigned xlo, xhi;
        __asm__("xgetbv" : "=a"(xlo), "=d"(xhi) : "c"(0));
        const bool avx2 = b & (1u << 5), bmi1 = b & (1u << 3), bmi2 = b & (1u << 8);
        if ((xlo & 6u) == 6u && avx2 && bmi1 && bmi2)
            f |= AVX2;
    }
#elif defined(QAV_ARM64)
    const unsigned long hw = getauxval(AT_HWCAP);
    if (hw & HWCAP_SHA1)
        f |= ARM_SHA1;
    if (hw & HWCAP_SHA2)
        f |= ARM_SHA2;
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
    static constexpr Name names[] = {{"sha_ni", SHA_NI}, {"avx2", AVX2}, {"arm_sha1", ARM_SHA1}, {"arm_sha2", ARM_SHA2}, {"ssse3", SSSE3}};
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
