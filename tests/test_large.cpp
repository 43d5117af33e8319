// Lengths far beyond a REXX string's usual size: 2^28 + 13 bytes, and one
// input above 2^32 bytes, where a 32-bit length or bit count would wrap.
#include "reference.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <limits>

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

// Zero pages, but for a few marked bytes: address space, not memory.
std::uint8_t* zero_map(std::size_t n)
{
    void* map = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return map == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(map);
}

TEST(Large, BitCountBeyond32Bits)
{
    // From 2^29 bytes on the bit count needs more than 32 bits, also where
    // the host's lengths are 32 bits wide.
    const std::size_t n = (std::size_t{1} << 29) + 5;
    std::uint8_t* p = zero_map(n);
    if (p == nullptr)
        GTEST_SKIP() << "no address space for " << n << " bytes";
    p[0] = 1;
    p[n - 1] = 0xFF;
    for (const auto& e : ref::engines()) {
        if (!e.available)
            continue;
        EXPECT_EQ(e.ours(p, n), e.theirs(p, n)) << e.name;
    }
    munmap(p, n);
}

TEST(Large, AboveTwoToThe32)
{
    const std::uint64_t want = (std::uint64_t{1} << 32) + 77;
    if (want > std::numeric_limits<std::size_t>::max())
        GTEST_SKIP() << "a 32-bit host cannot hold a string of 2^32 bytes";
    const auto n = static_cast<std::size_t>(want);
    void* map = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (map == MAP_FAILED)
        GTEST_SKIP() << "no address space for " << n << " bytes";
    auto* p = static_cast<std::uint8_t*>(map);
    // Mostly the zero page; a few marks near the ends and the 2^32 seam.
    const std::uint64_t marks[] = {0, std::uint64_t{1} << 31, (std::uint64_t{1} << 32) - 1,
                                   std::uint64_t{1} << 32, want - 1};
    for (std::uint64_t at : marks)
        p[at] = static_cast<std::uint8_t>(0xA5 ^ at);
    for (const auto& e : ref::engines()) {
        if (!e.available || std::strcmp(e.name, "sha1") == 0)
            continue;
        EXPECT_EQ(e.ours(p, n), e.theirs(p, n)) << e.name;
    }
    munmap(map, n);
}

}  // namespace
