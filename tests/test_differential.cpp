// Every engine and CPU variant against OpenSSL: every length to 1100, and
// random lengths up to a few MiB.
#include "digest/qavmd.h"
#include "variants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

class Differential : public ref::VariantTest {};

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

// Every variant at its block seam: the state after a run of blocks does
// not depend on how the run is cut into calls. The AVX2 schedules work on
// pairs of blocks, so odd counts and pairs split between calls are the
// cases that matter.
template <class E>
void expect_every_split_gives_the_portable_state()
{
    using Word = typename E::Word;
    // Block counts of the calls, one after another on one state.
    const std::vector<std::vector<std::size_t>> splits = {
        {1}, {2}, {3}, {4}, {5}, {9}, {1, 1, 1}, {3, 3}, {1, 2, 3, 4}, {4, 1, 4}, {0, 2, 0, 1},
    };
    const auto buf = ref::pattern(16 * E::BLOCK, 5);
    const auto portable = E::variants.back().compress;
    for (const auto& v : E::variants) {
        if (!qav::cpu::has(v.needs))
            continue;
        for (const auto& split : splits) {
            Word ours[E::STATE_WORDS], theirs[E::STATE_WORDS];
            for (std::size_t i = 0; i < E::STATE_WORDS; ++i)
                ours[i] = theirs[i] = static_cast<Word>(0x0123456789ABCDEFull * (i + 1));
            std::size_t at = 0;
            for (std::size_t k : split) {
                v.compress(ours, buf.data() + at * E::BLOCK, k);
                at += k;
            }
            portable(theirs, buf.data(), at);
            std::string cut;
            for (std::size_t k : split)
                cut += std::to_string(k) + " ";
            EXPECT_EQ(0, std::memcmp(ours, theirs, sizeof ours)) << v.name << ", calls of " << cut << "blocks";
        }
    }
}

TEST(Seam, EverySplitOfTheBlocksGivesThePortableState)
{
    expect_every_split_gives_the_portable_state<qav::engine::Md5>();
    expect_every_split_gives_the_portable_state<qav::engine::Md4>();
    expect_every_split_gives_the_portable_state<qav::engine::Sha1>();
    expect_every_split_gives_the_portable_state<qav::engine::Sha256>();
    expect_every_split_gives_the_portable_state<qav::engine::Sha512>();
    expect_every_split_gives_the_portable_state<qav::engine::Ripemd160>();
    expect_every_split_gives_the_portable_state<qav::engine::Sm3>();
}

INSTANTIATE_TEST_SUITE_P(Engines, Differential, ::testing::ValuesIn(ref::engines()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
