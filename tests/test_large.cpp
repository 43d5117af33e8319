// Lengths far beyond a REXX string's usual size: 2^28 + 13 bytes, and one
// input above 2^32 bytes, where a 32-bit length or bit count would wrap.
#include "reference.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(Large, TwoToThe28PlusThirteen)
{
    const std::size_t n = (std::size_t{1} << 28) + 13;
    const auto buf = ref::pattern(n, 28);
    for (const auto& e : ref::engines()) {
        if (!e.available)
            continue;
        EXPECT_EQ(e.ours(buf.data(), n), e.theirs(buf.data(), n)) << e.name;
    }
}

TEST(Large, AboveTwoToThe32)
{
    if constexpr (sizeof(std::size_t) < 8) {
        GTEST_SKIP() << "a 32-bit host cannot hold a string of 2^32 bytes";
    } else {
        const std::size_t n = (std::size_t{1} << 32) + 77;
        void* map = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (map == MAP_FAILED)
            GTEST_SKIP() << "no address space for " << n << " bytes";
        auto* p = static_cast<std::uint8_t*>(map);
        // Mostly the zero page; a few marks near the ends and the 2^32 seam.
        for (std::size_t at : {std::size_t{0}, std::size_t{1} << 31, (std::size_t{1} << 32) - 1,
                               std::size_t{1} << 32, n - 1})
            p[at] = static_cast<std::uint8_t>(0xA5 ^ at);
        for (const auto& e : ref::engines()) {
            if (!e.available || std::strcmp(e.name, "sha1") == 0)
                continue;
            EXPECT_EQ(e.ours(p, n), e.theirs(p, n)) << e.name;
        }
        munmap(map, n);
    }
}

}  // namespace
