// The framing boundaries, the CPU switch and the digest texts. The
// standards' test messages are data: tests/vectors/, run by
// test_vector_files.cpp.
#include "digest/qavmd.h"
#include "variants.h"

#include "digest/qavtext.h"
#include "digest/qavframe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace {

// Every engine's list ends with its portable form, which needs nothing.
TEST(Vectors, EveryListEndsWithThePortableForm)
{
    auto last = [](const auto& list) {
        EXPECT_EQ(list.back().needs, 0u) << list.back().name;
        EXPECT_NE(std::string(list.back().name).find("_portable"), std::string::npos) << list.back().name;
    };
    last(qav::engine::Md5::variants);
    last(qav::engine::Md4::variants);
    last(qav::engine::Sha1::variants);
    last(qav::engine::Sha256::variants);
    last(qav::engine::Sha512::variants);
    last(qav::engine::Ripemd160::variants);
    last(qav::engine::Sm3::variants);
}

TEST(Cpu, FeatureNamesOfTheSwitch)
{
    using namespace qav::cpu;
    EXPECT_EQ(parse_names(nullptr), 0u);
    EXPECT_EQ(parse_names(""), 0u);
    EXPECT_EQ(parse_names("sha_ni"), SHA_NI);
    EXPECT_EQ(parse_names("avx2,sha_ni"), AVX2 | SHA_NI);
    EXPECT_EQ(parse_names("arm_sha1,,arm_sha2,bogus,sha"), ARM_SHA1 | ARM_SHA2);
    EXPECT_EQ(parse_names("sse41,pclmul,bmi2,avx512,vpclmul,arm_sha3,arm_crc32,arm_pmull"),
              SSE41 | PCLMUL | BMI2 | AVX512 | VPCLMUL | ARM_SHA3 | ARM_CRC32 | ARM_PMULL);
    // The probe's promises, which let a variant name one feature.
    const std::uint32_t f = std::getenv("QAV_CPU_OFF") == nullptr ? features() : 0;
    auto implies = [f](std::uint32_t a, std::uint32_t b) { return !(f & a) || (f & b) == b; };
    EXPECT_TRUE(implies(AVX512, AVX2 | BMI2 | SSE41));
    EXPECT_TRUE(implies(VPCLMUL, AVX512 | PCLMUL));
    EXPECT_TRUE(implies(SHA_NI, SSSE3 | SSE41));
    EXPECT_TRUE(implies(PCLMUL, SSSE3 | SSE41));
    // What QAV_CPU_OFF names is never used.
    EXPECT_EQ(features() & parse_names(std::getenv("QAV_CPU_OFF")), 0u);
}

TEST(Vectors, SingleHighBytesAreNotSignExtended)
{
    // 0x80 and 0xFF enter the first message word as they are.
    for (std::uint8_t b : {0x80, 0xFF}) {
        for (const auto& e : ref::engines()) {
            if (!e.available)
                continue;
            EXPECT_EQ(e.ours(&b, 1), e.theirs(&b, 1)) << e.name << " of byte " << int(b);
        }
    }
}

TEST(Framing, PadLengthsAndBlockCounts)
{
    struct Case {
        std::size_t n, padlen, nblocks;
    };
    const Case cases[] = {
        {0, 56, 1},  {1, 55, 1},  {55, 1, 1},  {56, 64, 2},  {57, 63, 2},
        {63, 57, 2}, {64, 56, 2}, {119, 1, 2}, {120, 64, 3}, {183, 1, 3},
        {184, 64, 4}, {(1u << 28) + 13, 43, ((1u << 28) + 13) / 64 + 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qav::PADLEN<qav::engine::Md5>(c.n), c.padlen) << "n = " << c.n;
        EXPECT_EQ(qav::NBLOCKS<qav::engine::Md5>(c.n), c.nblocks) << "n = " << c.n;
        EXPECT_EQ((c.n + qav::PADLEN<qav::engine::Md5>(c.n)) % 64, 56u) << "n = " << c.n;
    }
}

// The blocks the framing hands to an engine, for a message of n bytes.
template <class E>
std::vector<std::uint8_t> framed(const std::vector<std::uint8_t>& msg)
{
    std::vector<std::uint8_t> out;
    qav::frame<E>(msg.data(), msg.size(), [&](const std::uint8_t* b, std::size_t k) {
        out.insert(out.end(), b, b + E::BLOCK * k);
    });
    return out;
}

// Every tail length the final pieces are built from (0 to 15 bytes after
// whole pieces), over more than two blocks, for the three shapes of
// length field: little-endian 8 bytes (MD5), big-endian 8 (SHA-1) and
// big-endian 16 (SHA-512).
template <class E>
void expect_framing()
{
    constexpr std::size_t B = E::BLOCK;
    const std::size_t L = E::LENGTH;
    for (std::size_t n = 0; n <= 2 * B + 17; ++n) {
        auto msg = ref::pattern(n, static_cast<std::uint32_t>(n));
        auto out = framed<E>(msg);
        ASSERT_EQ(out.size(), B * qav::NBLOCKS<E>(n)) << "n = " << n;
        EXPECT_TRUE(std::equal(msg.begin(), msg.end(), out.begin())) << "n = " << n;
        EXPECT_EQ(out[n], 0x80) << "n = " << n;
        for (std::size_t i = n + 1; i < out.size() - L; ++i)
            ASSERT_EQ(out[i], 0) << "n = " << n << " byte " << i;
        const std::uint64_t bits = 8 * std::uint64_t{n};
        for (std::size_t i = 0; i < L; ++i) {
            const std::size_t at = E::ORDER == qav::engine::Order::little ? out.size() - L + i : out.size() - 1 - i;
            EXPECT_EQ(out[at], i < 8 ? static_cast<std::uint8_t>(bits >> (8 * i)) : 0) << "n = " << n << " i " << i;
        }
    }
}

TEST(Framing, BlocksCarryMessagePadAndBitCount)
{
    expect_framing<qav::engine::Md5>();
    expect_framing<qav::engine::Sha1>();
    expect_framing<qav::engine::Sha512>();
    // 55 bytes: the little-endian length is B8 01 and six zeros.
    auto le55 = framed<qav::engine::Md5>(ref::pattern(55));
    EXPECT_EQ(le55[56], 0xB8);
    EXPECT_EQ(le55[57], 0x01);
}

// The bit count of a total beyond 2^61 bytes: modulo 2^64 in an 8-byte
// field, whole in SHA-512's 16 bytes.
TEST(Framing, BitCountOfAHugeTotal)
{
    const std::uint64_t total = (std::uint64_t{1} << 62) + 5;  // 2^65 + 40 bits
    const std::uint8_t tail[3] = {1, 2, 3};
    alignas(16) std::uint8_t out[256];
    ASSERT_EQ(qav::pad_tail<qav::engine::Sha512>(tail, 3, total, out), 1u);
    const std::uint8_t want512[16] = {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 40};
    EXPECT_EQ(std::memcmp(out + 112, want512, 16), 0);
    ASSERT_EQ(qav::pad_tail<qav::engine::Sha1>(tail, 3, total, out), 1u);
    const std::uint8_t want1[8] = {0, 0, 0, 0, 0, 0, 0, 40};
    EXPECT_EQ(std::memcmp(out + 56, want1, 8), 0);
    ASSERT_EQ(qav::pad_tail<qav::engine::Md5>(tail, 3, total, out), 1u);
    const std::uint8_t want5[8] = {40, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(out + 56, want5, 8), 0);
}

}  // namespace

namespace {

TEST(DigestText, VectorAndTableRenderingAgree)
{
    // Every byte value in every position of every digest length.
    for (std::size_t n : {16u, 20u, 28u, 32u, 48u, 64u}) {
        for (std::uint32_t b = 0; b < 256; ++b) {
            std::uint8_t d[64];
            for (std::size_t i = 0; i < n; ++i)
                d[i] = static_cast<std::uint8_t>(b * 7 + i * 31 + (i == b % n ? 0x5A : 0));
            char fast[128], table[128];
            qav::hex_lower(d, n, fast);
            qav::hex_lower_table(d, n, table);
            ASSERT_EQ(std::string(fast, 2 * n), std::string(table, 2 * n)) << n << " bytes, byte " << b;
        }
    }
    const std::uint8_t d[16] = {0xA0, 0xFF, 0x00, 0x0F, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x76, 0x54, 0x32, 0x10};
    char text[32];
    qav::hex_lower_table(d, 16, text);
    EXPECT_EQ(std::string(text, 32), "a0ff000f00000000ffffffff76543210");
}

TEST(DigestText, ShaGroupsAreUpperCaseWithBlanks)
{
    const std::uint8_t d[20] = {0x00, 0x98, 0xBA, 0x82, 0xAB, 0xCD, 0xEF, 0x01, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x0F};
    char text[44];
    qav::sha_groups(d, 20, text);
    EXPECT_EQ(std::string(text, 44), "0098BA82 ABCDEF01 00000000 FFFFFFFF 0000000F");
    EXPECT_EQ(qav::text_size(qav::TextForm::sha_groups, 20), 44u);
}

#if defined(__SSE2__)
// Each text variant, from an engine's state words, against the digest's
// bytes written out one by one: every algorithm's word size, order, length
// and form, over states whose bytes take every value.
// write(state, text) against the digest's bytes written out one by one,
// over states whose bytes take every value; `name` names the writer.
template <class A, class Write>
void expect_text_of_words(const char* name, Write write)
{
    using E = typename A::Engine;
    using Word = typename E::Word;
    for (std::uint32_t seed = 0; seed < 64; ++seed) {
        Word state[E::STATE_WORDS];
        const auto bytes = ref::pattern(sizeof state, seed);
        std::memcpy(state, bytes.data(), sizeof state);
        std::uint8_t d[A::DIGEST];
        qav::store_digest<A>(state, d);
        std::string want;
        char two[3];
        for (std::size_t i = 0; i < A::DIGEST; ++i) {
            std::snprintf(two, sizeof two, A::FORM == qav::TextForm::hex ? "%02x" : "%02X", d[i]);
            want += two;
            if (A::FORM == qav::TextForm::sha_groups && i % 4 == 3 && i + 1 < A::DIGEST)
                want += ' ';
        }
        char text[qav::TEXT_SIZE<A> + 1];
        text[qav::TEXT_SIZE<A>] = '#';
        write(state, text);
        ASSERT_EQ(std::string(text, qav::TEXT_SIZE<A>), want) << name << ", " << A::NAMES.name << ", seed " << seed;
        ASSERT_EQ(text[qav::TEXT_SIZE<A>], '#') << name << " wrote past the text of " << A::NAMES.name;
    }
}

template <class A>
void expect_words_text(const qav::WordsText& v)
{
    using E = typename A::Engine;
    const bool big = E::ORDER == qav::engine::Order::big;
    expect_text_of_words<A>(v.name, [&](const typename E::Word* state, char* text) {
        if constexpr (sizeof(typename E::Word) == 4)
            v.w32(A::FORM, big, state, E::STATE_WORDS, A::DIGEST, text);
        else
            v.w64(A::FORM, big, state, E::STATE_WORDS, A::DIGEST, text);
    });
}

template <class... A>
void expect_words_text_all(const qav::WordsText& v, qav::DescriptionList<A...>)
{
    (expect_words_text<A>(v), ...);
}

TEST(DigestText, EveryVariantFromTheStateWords)
{
    for (const auto& v : qav::words_text_chosen.list()) {
        if (!qav::cpu::has(v.needs)) {
            std::cout << "[   SKIP   ] " << v.name << ": this CPU lacks it\n";
            continue;
        }
        expect_words_text_all(v, qav::Descriptions{});
    }
    // The chosen one is the first this CPU runs.
    // (The texts written out for one algorithm each, which digest_text
    // takes with SSSE3, are the test below.)
    for (const auto& v : qav::words_text_chosen.list()) {
        if (qav::cpu::has(v.needs)) {
            EXPECT_EQ(qav::words_text_chosen->w32, v.w32) << v.name;
            break;
        }
    }
}

// The texts written out for each algorithm's length and form, as
// digest_text takes them where the chosen text form has SSSE3.
template <class... A>
void expect_hex_of_all(qav::DescriptionList<A...>)
{
    auto one = []<class D>(D*) {
        if constexpr (D::FORM == qav::TextForm::hex) {
            using E = typename D::Engine;
            expect_text_of_words<D>("hex_of", [](const typename E::Word* state, char* text) {
                qav::hex::hex_of<typename E::Word, D::DIGEST, E::ORDER == qav::engine::Order::big>(state, text);
            });
        } else if constexpr (D::FORM == qav::TextForm::sha_groups) {
            using E = typename D::Engine;
            expect_text_of_words<D>("groups_of", [](const typename E::Word* state, char* text) {
                qav::hex::groups_of<typename E::Word, E::ORDER == qav::engine::Order::big>(state, E::STATE_WORDS,
                                                                                          text);
            });
        }
    };
    (one(static_cast<A*>(nullptr)), ...);
}

TEST(DigestText, WrittenOutForEachAlgorithm)
{
    if (!qav::cpu::has(qav::cpu::SSSE3))
        GTEST_SKIP() << "this CPU lacks SSSE3";
    expect_hex_of_all(qav::Descriptions{});
}
#endif

}  // namespace
