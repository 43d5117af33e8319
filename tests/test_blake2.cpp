// BLAKE2b and BLAKE2s (RFC 7693) over every variant of their engines: the
// RFC's examples and self-test, libb2 over lengths, digest lengths and
// keys, streams cut anywhere against the one-shot digest, the counter's
// carry at the seam, and coreutils' b2sum.
#include "digest/qavblake2.h"
#include "engine/qavblake2.h"
#include "engine/qavcpu.h"
#include "reference.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using qav::engine::Blake2b;
using qav::engine::Blake2s;

std::string hex(const std::uint8_t* d, std::size_t n) { return ref::hex_text(d, n); }

// The one-shot digest and the stream, over one compression of one engine.
struct Blake2Case {
    std::string name;
    bool big;  // BLAKE2b
    std::size_t block, max_digest, max_key;
    bool available;
    // digest(p, n, digest length, key, key length) -> hex
    std::function<std::string(const std::uint8_t*, std::size_t, std::size_t, const std::uint8_t*, std::size_t)> oneshot;
    // The same through a stream fed the pieces `cuts` (lengths, summing to n).
    std::function<std::string(const std::uint8_t*, const std::vector<std::size_t>&, std::size_t,
                              const std::uint8_t*, std::size_t)>
        streamed;
};

void PrintTo(const Blake2Case& c, std::ostream* os) { *os << c.name; }

template <class E, class C>
Blake2Case make_case(const std::string& name, C compress, bool available)
{
    return {name,
            sizeof(typename E::Word) == 8,
            E::BLOCK,
            E::MAX_DIGEST,
            E::MAX_KEY,
            available,
            [compress](const std::uint8_t* p, std::size_t n, std::size_t d, const std::uint8_t* key, std::size_t kk) {
                std::uint8_t out[64];
                qav::blake2_digest_with<E>(compress, p, n, out, d, key, kk);
                return hex(out, d);
            },
            [compress](const std::uint8_t* p, const std::vector<std::size_t>& cuts, std::size_t d,
                       const std::uint8_t* key, std::size_t kk) {
                qav::Blake2Stream<E> s;
                if (!qav::blake2_init(s, d, key, kk))
                    return std::string("refused");
                for (std::size_t k : cuts) {
                    qav::blake2_update_with(compress, s, p, k);
                    p += k;
                }
                std::uint8_t out[64];
                qav::blake2_final_with(compress, s, out);
                return hex(out, d);
            }};
}

// Each engine's dispatch, then every variant of its list.
template <class E>
void add_cases(std::vector<Blake2Case>& out, const char* engine)
{
    out.push_back(make_case<E>(engine, E::compress, true));
    for (const auto& v : E::variants)
        out.push_back(make_case<E>(v.name, v.compress, qav::cpu::has(v.needs)));
}

std::vector<Blake2Case> cases()
{
    std::vector<Blake2Case> all;
    add_cases<Blake2b>(all, "blake2b");
    add_cases<Blake2s>(all, "blake2s");
    return all;
}

class Blake2Variant : public ::testing::TestWithParam<Blake2Case> {
protected:
    void SetUp() override
    {
        const auto& c = GetParam();
        if (!c.available && ref::required(c.name))
            FAIL() << c.name << ": required by QAV_REQUIRE_VARIANTS, and this CPU lacks it";
        if (!c.available)
            GTEST_SKIP() << c.name << ": this CPU lacks it";
    }
};

// RFC 7693, Appendix A (BLAKE2b-512) and Appendix B (BLAKE2s-256) of "abc".
TEST_P(Blake2Variant, AbcOfTheRfc)
{
    const auto& c = GetParam();
    const auto* abc = reinterpret_cast<const std::uint8_t*>("abc");
    const std::string expect = c.big ? "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
                                       "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923"
                                     : "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982";
    EXPECT_EQ(c.oneshot(abc, 3, c.max_digest, nullptr, 0), expect) << c.name;
    EXPECT_EQ(c.streamed(abc, {1, 0, 2}, c.max_digest, nullptr, 0), expect) << c.name;
}

// RFC 7693, Appendix E: digests of lengths 20 to 64 (BLAKE2b) or 16 to 32
// (BLAKE2s), unkeyed and keyed, of messages from its sequence, all fed to
// one 32-byte digest of their own.
void selftest_seq(std::uint8_t* out, std::size_t len, std::uint32_t seed)
{
    std::uint32_t a = 0xDEAD4BAD * seed, b = 1;
    for (std::size_t i = 0; i < len; ++i) {
        const std::uint32_t t = a + b;
        a = b;
        b = t;
        out[i] = static_cast<std::uint8_t>(t >> 24);
    }
}

TEST_P(Blake2Variant, SelfTestOfTheRfc)
{
    const auto& c = GetParam();
    const std::vector<std::size_t> md_len = c.big ? std::vector<std::size_t>{20, 32, 48, 64}
                                                  : std::vector<std::size_t>{16, 20, 28, 32};
    const std::vector<std::size_t> in_len = c.big ? std::vector<std::size_t>{0, 3, 128, 129, 255, 1024}
                                                  : std::vector<std::size_t>{0, 3, 64, 65, 255, 1024};
    const std::string expect = c.big ? "c23a7800d98123bd10f506c61e29da5603d763b8bbad2e737f5e765a7bccd475"
                                     : "6a411f08ce25adcdfb02aba641451cec53c598b24f4fc787fbdc88797f4c1dfe";
    std::vector<std::uint8_t> hashes;
    std::uint8_t in[1024], key[64];
    for (std::size_t outlen : md_len) {
        for (std::size_t inlen : in_len) {
            selftest_seq(in, inlen, static_cast<std::uint32_t>(inlen));
            selftest_seq(key, outlen, static_cast<std::uint32_t>(outlen));
            for (std::size_t kk : {std::size_t{0}, outlen}) {
                const std::string h = c.oneshot(in, inlen, outlen, key, kk);
                for (std::size_t i = 0; i < h.size(); i += 2)
                    hashes.push_back(static_cast<std::uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
            }
        }
    }
    EXPECT_EQ(c.oneshot(hashes.data(), hashes.size(), 32, nullptr, 0), expect) << c.name << ", one-shot";
    EXPECT_EQ(c.streamed(hashes.data(), {hashes.size()}, 32, nullptr, 0), expect) << c.name << ", streamed";
}

// Every length to 1100, from an aligned and an odd address, with the full
// digest unkeyed and with a digest length and key that change with n.
TEST_P(Blake2Variant, EveryLengthTo1100AgainstTheReference)
{
    const auto& c = GetParam();
    const auto buf = ref::pattern(1100 + 64, 7);
    const auto keys = ref::pattern(64, 9);
    std::size_t compared = 0;
    for (std::size_t n = 0; n <= 1100; ++n) {
        const std::size_t d = 1 + (n * 7) % c.max_digest, kk = (n * 5) % (c.max_key + 1);
        for (std::size_t off : {0u, 3u}) {
            const auto* p = buf.data() + off;
            std::string theirs;
            if (ref::blake2_ref(c.big, p, n, c.max_digest, nullptr, 0, theirs)) {
                ASSERT_EQ(c.oneshot(p, n, c.max_digest, nullptr, 0), theirs)
                    << c.name << ", length " << n << ", offset " << off;
                ++compared;
            }
            if (ref::blake2_ref(c.big, p, n, d, keys.data(), kk, theirs)) {
                ASSERT_EQ(c.oneshot(p, n, d, keys.data(), kk), theirs)
                    << c.name << ", length " << n << ", offset " << off << ", digest " << d << ", key " << kk;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 0u);
}

TEST_P(Blake2Variant, RandomLengthsPastOneMiB)
{
    const auto& c = GetParam();
    std::mt19937_64 rng(20261224);
    std::uniform_int_distribution<std::size_t> len((1u << 20) + 1, 3u << 20);
    const auto buf = ref::pattern(3u << 20, 11);
    const auto keys = ref::pattern(64, 13);
    for (int i = 0; i < 6; ++i) {
        const std::size_t n = len(rng), d = i % 2 ? c.max_digest : 1 + rng() % c.max_digest,
                          kk = i % 3 ? rng() % (c.max_key + 1) : 0;
        std::string theirs;
        if (!ref::blake2_ref(c.big, buf.data(), n, d, keys.data(), kk, theirs))
            continue;
        ASSERT_EQ(c.oneshot(buf.data(), n, d, keys.data(), kk), theirs)
            << c.name << ", length " << n << ", digest " << d << ", key " << kk;
    }
}

// Every digest length with every key length, over messages that end
// before, on and past a block's end: the parameter block and the keyed
// first block, alone and with a message after them.
TEST_P(Blake2Variant, EveryDigestAndKeyLength)
{
    const auto& c = GetParam();
    const auto buf = ref::pattern(3 * c.block + 1, 17);
    const auto keys = ref::pattern(64, 19);
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, c.block - 1, c.block, c.block + 1, 3 * c.block + 1}) {
        for (std::size_t d = 1; d <= c.max_digest; ++d) {
            for (std::size_t kk = 0; kk <= c.max_key; ++kk) {
                std::string theirs;
                if (!ref::blake2_ref(c.big, buf.data(), n, d, keys.data(), kk, theirs))
                    continue;
                ASSERT_EQ(c.oneshot(buf.data(), n, d, keys.data(), kk), theirs)
                    << c.name << ", length " << n << ", digest " << d << ", key " << kk;
            }
        }
    }
}

// A stream cut anywhere gives the one-shot digest. The cuts that matter
// are those that end a piece on a block's end: that block is held back,
// and must be compressed as the last only if nothing follows.
TEST_P(Blake2Variant, StreamInAnyPiecesIsTheOneShotDigest)
{
    const auto& c = GetParam();
    const std::size_t B = c.block;
    const auto buf = ref::pattern(8 * B + 7, 23);
    const auto keys = ref::pattern(64, 29);
    std::vector<std::vector<std::size_t>> cuts = {
        {},           {0},          {B},           {B, B},       {B, 0, B, 0}, {1, B - 1},
        {B - 1, 1},   {2 * B},      {B, 2 * B, B}, {3, B - 3, B}, {B + 1},     {1, 1, B - 2, 0, 3 * B},
        {5 * B, 7},   {B - 1, B + 2, B - 1},
    };
    std::mt19937 rng(7693);
    for (int r = 0; r < 40; ++r) {
        std::vector<std::size_t> cut;
        std::size_t left = rng() % (8 * B + 8);
        while (left > 0) {
            // Block multiples one time in three.
            std::size_t k = rng() % 3 == 0 ? B * (1 + rng() % 3) : rng() % (2 * B + 1);
            k = k < left ? k : left;
            cut.push_back(k);
            left -= k;
        }
        cuts.push_back(cut);
    }
    for (const auto& cut : cuts) {
        std::size_t n = 0;
        std::string shown;
        for (std::size_t k : cut)
            n += k, shown += std::to_string(k) + " ";
        for (std::size_t kk : {std::size_t{0}, std::size_t{1}, c.max_key}) {
            const std::size_t d = kk == 1 ? 1 + n % c.max_digest : c.max_digest;
            ASSERT_EQ(c.streamed(buf.data(), cut, d, keys.data(), kk), c.oneshot(buf.data(), n, d, keys.data(), kk))
                << c.name << ", pieces " << shown << ", digest " << d << ", key " << kk;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Blake2Variant, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// At the seam: blocks cut into calls any way give the portable form's
// state, and the counter carries into t1 (BLAKE2s passes 2^32 bytes after
// 2^26 blocks, which no other test reaches).
template <class E>
void expect_seam_matches_the_portable_form()
{
    using Word = typename E::Word;
    const std::vector<std::vector<std::size_t>> splits = {{1}, {2}, {3}, {5}, {1, 1, 1}, {2, 0, 3}, {4, 1}};
    const auto buf = ref::pattern(8 * E::BLOCK, 31);
    const auto portable = E::variants.back().compress;
    for (const auto& v : E::variants) {
        if (!qav::cpu::has(v.needs))
            continue;
        for (const auto& split : splits) {
            Word ours[12], theirs[12];
            qav::blake2_start<E>(ours, E::MAX_DIGEST, 0);
            // Two blocks short of the low word's wrap.
            ours[8] = Word{0} - Word{2 * E::BLOCK};
            std::memcpy(theirs, ours, sizeof ours);
            std::size_t at = 0;
            for (std::size_t k : split) {
                v.compress(ours, buf.data() + at * E::BLOCK, k);
                at += k;
            }
            portable(theirs, buf.data(), at);
            EXPECT_EQ(0, std::memcmp(ours, theirs, sizeof ours)) << v.name << ", " << at << " blocks";
            EXPECT_EQ(ours[8], static_cast<Word>(Word(at) * E::BLOCK - 2 * E::BLOCK)) << v.name;
            EXPECT_EQ(ours[9], Word{at >= 2}) << v.name << ": the carry into t1";
        }
    }
}

TEST(Blake2Seam, EverySplitGivesThePortableStateAndTheCounterCarries)
{
    expect_seam_matches_the_portable_form<Blake2b>();
    expect_seam_matches_the_portable_form<Blake2s>();
}

// The final block counts only its own bytes, borrowing from t1 where
// needed, and sets f0.
TEST(Blake2Seam, FinalBlockCountsItsBytes)
{
    struct Case {
        std::uint64_t t0, t1;
        std::size_t bytes;
        std::uint64_t want0, want1;
    };
    const Case table[] = {{0, 0, 0, 0, 0}, {0, 0, 3, 3, 0}, {0, 0, 128, 128, 0}, {0, 1, 5, 5, 1},
                          {~0ull - 1, 0, 2, 0, 1}, {256, 0, 127, 383, 0}};
    for (const Case& c : table) {
        std::uint64_t s[12] = {};
        s[8] = c.t0, s[9] = c.t1;
        const std::uint8_t block[128] = {};
        qav::engine::final_block<Blake2b>(s, block, c.bytes);
        EXPECT_EQ(s[8], c.want0) << c.t0 << " + " << c.bytes;
        EXPECT_EQ(s[9], c.want1) << c.t0 << " + " << c.bytes;
        EXPECT_EQ(s[10], ~0ull);
        EXPECT_EQ(s[11], 0u);
    }
}

TEST(Blake2Lengths, TheBoundsAreTakenAndWhatIsPastThemRefused)
{
    qav::Blake2Stream<Blake2b> b;
    qav::Blake2Stream<Blake2s> s;
    const auto key = ref::pattern(65, 1);
    EXPECT_TRUE(qav::blake2_init(b, 1));
    EXPECT_TRUE(qav::blake2_init(b, 64, key.data(), 64));
    EXPECT_FALSE(qav::blake2_init(b, 0));
    EXPECT_FALSE(qav::blake2_init(b, 65));
    EXPECT_FALSE(qav::blake2_init(b, 64, key.data(), 65));
    EXPECT_TRUE(qav::blake2_init(s, 1));
    EXPECT_TRUE(qav::blake2_init(s, 32, key.data(), 32));
    EXPECT_FALSE(qav::blake2_init(s, 0));
    EXPECT_FALSE(qav::blake2_init(s, 33));
    EXPECT_FALSE(qav::blake2_init(s, 32, key.data(), 33));
}

// coreutils' b2sum -l N (BLAKE2b of N bits, unkeyed) over a file of the
// pattern, at lengths that end inside, on and past a block.
TEST(Blake2B2sum, DigestLengthsAsB2sumGivesThem)
{
#if defined(_WIN32)
    GTEST_SKIP() << "no b2sum on Windows";
#else
    // Of this process: the suite runs in parallel with itself.
    const std::string path = ::testing::TempDir() + "qav_b2sum_input_" + std::to_string(getpid());
    for (std::size_t n : {0u, 128u, 1000u}) {
        const auto buf = ref::pattern(n, 37);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::size_t wrote = n > 0 ? std::fwrite(buf.data(), 1, n, f) : 0;
        ASSERT_EQ(wrote, n);
        std::fclose(f);
        for (int bits : {8, 160, 256, 384, 512}) {
            const std::string cmd = "b2sum -l " + std::to_string(bits) + " " + path + " 2>/dev/null";
            FILE* p = popen(cmd.c_str(), "r");
            char line[256] = {};
            const bool got = p != nullptr && std::fgets(line, sizeof line, p) != nullptr;
            if (p != nullptr)
                pclose(p);
            if (!got)
                GTEST_SKIP() << "b2sum does not run here";
            std::uint8_t out[64];
            qav::blake2_digest<Blake2b>(buf.data(), n, out, bits / 8);
            EXPECT_EQ(std::string(line).substr(0, bits / 4), hex(out, bits / 8)) << "b2sum -l " << bits << ", " << n
                                                                                  << " bytes";
        }
    }
    std::remove(path.c_str());
#endif
}

}  // namespace
