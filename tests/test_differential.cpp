// Every engine and CPU variant against OpenSSL: every length to 1100, and
// random lengths up to a few MiB.
#include "reference.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class Differential : public ::testing::TestWithParam<ref::Engine> {
protected:
    void SetUp() override
    {
        if (!GetParam().available && ref::required(GetParam().name))
            FAIL() << GetParam().name << ": required by QAV_REQUIRE_VARIANTS, and this CPU lacks it";
        if (!GetParam().available)
            GTEST_SKIP() << GetParam().name << ": this CPU lacks it";
    }
};

TEST_P(Differential, EveryLengthTo1100)
{
    const auto& e = GetParam();
    const auto buf = ref::pattern(1100 + 64, 7);
    for (std::size_t n = 0; n <= 1100; ++n) {
        // Also from an odd offset: no alignment is assumed.
        for (std::size_t off : {0u, 3u}) {
            const auto* p = buf.data() + off;
            ASSERT_EQ(e.ours(p, n), e.theirs(p, n)) << e.name << ", length " << n << ", offset " << off;
        }
    }
}

TEST_P(Differential, RandomLengthsToFourMiB)
{
    const auto& e = GetParam();
    std::mt19937_64 rng(20261222);
    std::uniform_int_distribution<std::size_t> len(0, 4u << 20);
    const auto buf = ref::pattern(4u << 20, 11);
    for (int i = 0; i < 12; ++i) {
        std::size_t n = len(rng);
        ASSERT_EQ(e.ours(buf.data(), n), e.theirs(buf.data(), n)) << e.name << ", length " << n;
    }
}

TEST_P(Differential, LongMessageLeavesNothingForTheNext)
{
    const auto& e = GetParam();
    const auto big = ref::pattern(100000, 3);
    const std::string abc = "abc";
    const auto* a = reinterpret_cast<const std::uint8_t*>(abc.data());
    const std::string expect = e.theirs(a, 3);
    (void)e.ours(big.data(), big.size());
    EXPECT_EQ(e.ours(a, 3), expect) << e.name;
}

INSTANTIATE_TEST_SUITE_P(Engines, Differential, ::testing::ValuesIn(ref::engines()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
