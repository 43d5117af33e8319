// Lengths far beyond a REXX string's usual size: 2^28 + 13 bytes, and one
// input above 2^32 bytes, where a 32-bit length or bit count would wrap.
#include "reference.h"

#include <gtest/gtest.h>

#include "digest/qavfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

TEST(Large, TwoToThe28PlusThirteen)
{
    const std::size_t n = (std::size_t{1} << 28) + 13;
    const auto buf = ref::pattern(n, 28);
    for (const auto& e : ref::engines()) {
        if (!e.available || !e.once)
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
        if (!e.available || !e.once)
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
        if (!e.available || !e.once)
            continue;
        EXPECT_EQ(e.ours(p, n), e.theirs(p, n)) << e.name;
    }
    munmap(map, n);
}

TEST(Large, SparseFileAboveTwoToThe32)
{
    // A file of 2^32 + 5 bytes that uses no disk, with marks at the 2^31 and
    // 2^32 seams, where 32-bit offsets or counts would go wrong.
    char path[] = "/tmp/qavsparse.XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    const off_t size = (off_t{1} << 32) + 5;
    ASSERT_EQ(ftruncate(fd, size), 0);
    for (off_t at : {off_t{0}, off_t{1} << 31, (off_t{1} << 32) - 1, off_t{1} << 32, size - 1}) {
        const std::uint8_t b = static_cast<std::uint8_t>(0x5A ^ at);
        ASSERT_EQ(pwrite(fd, &b, 1, at), 1);
    }
    MD4_CTX ref;
    MD4_Init(&ref);
    std::vector<std::uint8_t> buf(1 << 20);
    for (off_t at = 0; at < size;) {
        const ssize_t got = pread(fd, buf.data(), buf.size(), at);
        ASSERT_GT(got, 0);
        MD4_Update(&ref, buf.data(), static_cast<std::size_t>(got));
        at += got;
    }
    unsigned char d[MD4_DIGEST_LENGTH];
    MD4_Final(d, &ref);
    std::uint8_t ours[qav::MAX_DIGEST];
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    ASSERT_EQ(qav::digest_fd(*qav::find_algorithm("MD4", 3), fd, ours), 0);
    EXPECT_EQ(ref::hex_text(ours, 16), ref::md_text(d));
    close(fd);
}

}  // namespace
