// QAVDigestInit, QAVDigestUpdate and QAVDigestFinal as the host calls them,
// and the context they pass between them.
#include "fakehost.h"
#include "reference.h"

#include "digest/qavcontext.h"
#include "rexx/qaventry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using fakehost::Result;

namespace {

// Every algorithm of the table, by its own name.
struct Algo {
    std::string name;
};
std::vector<Algo> all_algorithms()
{
    std::vector<Algo> out;
    for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a)
        out.push_back({a->names.name});
    return out;
}
const std::vector<Algo> kAlgos = all_algorithms();

std::string expected(const Algo& a, const std::string& s)
{
    return ref::by_name(a.name, reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Calls an entry with string arguments; the value, or "rc=N" for a refusal.
std::string call(fakehost::EntryFn fn, std::vector<fakehost::Arg> args)
{
    Result r(256);
    const qav::HostRet rc = fn("F", static_cast<qav::HostCount>(args.size()), args.data(), "Q", &r.rx);
    return rc == 0 ? r.value() : "rc=" + std::to_string(rc);
}
std::string init(const std::string& alg) { return call(QAVDigestInit, {fakehost::arg(alg)}); }
std::string update(const std::string& ctx, const std::string& data)
{
    return call(QAVDigestUpdate, {fakehost::arg(ctx), fakehost::arg(data)});
}
std::string final_of(const std::string& ctx) { return call(QAVDigestFinal, {fakehost::arg(ctx)}); }

std::string bytes(std::size_t n, std::uint32_t seed)
{
    auto v = ref::pattern(n, seed);
    return std::string(v.begin(), v.end());
}

class Incremental : public ::testing::Test {
protected:
    void SetUp() override { fakehost::reset(); }
};

TEST_F(Incremental, RandomCuttingsGiveTheOneShotDigest)
{
    std::mt19937 rng(2024);
    for (const auto& a : kAlgos) {
        for (std::size_t n : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 1000u, 4099u}) {
            const std::string msg = bytes(n, static_cast<std::uint32_t>(n));
            for (int trial = 0; trial < 8; ++trial) {
                std::string ctx = init(a.name);
                std::size_t at = 0;
                while (at < n) {
                    // Pieces of 0 to 130 bytes, so every offset in a block is hit.
                    const std::size_t k = std::min<std::size_t>(n - at, rng() % 131);
                    ctx = update(ctx, msg.substr(at, k));
                    at += k;
                }
                ASSERT_EQ(final_of(ctx), expected(a, msg)) << a.name << " n=" << n << " trial " << trial;
            }
        }
    }
}

TEST_F(Incremental, AContextIsAValueThatCanBeContinuedTwice)
{
    for (const auto& a : kAlgos) {
        const std::string head = bytes(100, 1), t1 = bytes(70, 2), t2 = bytes(3, 3);
        const std::string ctx = update(init(a.name), head);
        EXPECT_EQ(final_of(update(ctx, t1)), expected(a, head + t1)) << a.name;
        EXPECT_EQ(final_of(update(ctx, t2)), expected(a, head + t2)) << a.name;
        EXPECT_EQ(final_of(ctx), expected(a, head)) << a.name;
        EXPECT_EQ(final_of(ctx), final_of(ctx)) << a.name;
    }
}

TEST_F(Incremental, EmptyInputGivesEachStandardDigest)
{
    EXPECT_EQ(final_of(init("MD5")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(final_of(init("MD4")), "31d6cfe0d16ae931b73c59d7e0c089c0");
    EXPECT_EQ(final_of(init("SHA")), "DA39A3EE 5E6B4B0D 3255BFEF 95601890 AFD80709");
    EXPECT_EQ(final_of(init("SHA256")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(final_of(init("SHA512")),
              "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
              "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e");
    // An omitted or empty piece changes nothing.
    const std::string ctx = init("SHA");
    EXPECT_EQ(update(ctx, ""), ctx);
    EXPECT_EQ(call(QAVDigestUpdate, {fakehost::arg(ctx)}), ctx);
    EXPECT_EQ(call(QAVDigestUpdate, {fakehost::arg(ctx), fakehost::omitted()}), ctx);
}

TEST_F(Incremental, AlgorithmNames)
{
    struct Case {
        const char* name;
        const char* digest_of_abc;  // "" for a refused name
    };
    const char* md5 = "900150983cd24fb0d6963f7d28e17f72";
    const char* md4 = "a448017aaf21d8525fc10ae87aa6729d";
    const char* sha = "A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D";
    const char* sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const char* sha512 =
        "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
        "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
    const char* sha224 = "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7";
    const char* sha384 =
        "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7";
    const char* sha512_224 = "4634270f707b6a54daae7530460842e20e37ed265ceee9a43e8924aa";
    const char* sha512_256 = "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23";
    const char* rmd160 = "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc";
    const char* sm3 = "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0";
    const char* crc32c = "364b3fb7";
    const char* crc64nvme = "05e5cabb3fc1faeb";
    const Case cases[] = {
        {"MD5", md5},  {"md5", md5},  {"", md5},    {"Md4", md4},  {"SHA", sha},
        {"sha1", sha}, {"SHA-1", sha}, {"sha-1", sha}, {"MD2", ""},  {"SHA224", sha224},
        {"MD5 ", ""},  {" MD5", ""},  {"SHA-", ""}, {"SHA11", ""}, {"SHA-384", sha384},
        {"sha256", sha256}, {"SHA-256", sha256}, {"Sha512", sha512}, {"sha-512", sha512}, {"SHA_256", ""},
        {"sha-224", sha224}, {"sha384", sha384}, {"SHA512/224", sha512_224}, {"sha-512/224", sha512_224},
        {"Sha512/256", sha512_256}, {"SHA-512/256", sha512_256}, {"SHA512-224", ""}, {"SHA512/", ""},
        {"SHA-512/384", ""},
        // No length may be asked of a digest of one length.
        {"MD5-128", ""}, {"SHA-1-160", ""}, {"SHA256-256", ""}, {"SHA256-", ""}, {"-256", ""},
        {"RIPEMD160", rmd160}, {"rmd160", rmd160}, {"RIPEMD-160", rmd160}, {"ripemd", ""}, {"RMD-160", ""},
        {"SM3", sm3}, {"sm3", sm3}, {"SM-3", ""},
        // CRC64-NVME's dash is its name's, not a length's.
        {"CRC64NVME", crc64nvme}, {"crc64-nvme", crc64nvme}, {"CRC64-NVME", crc64nvme}, {"CRC64-64", ""},
        {"CRC64-NVME-64", ""}, {"CRC64NVME-64", ""}, {"CRC64", ""}, {"CRC64-", ""}, {"CRC32C", crc32c},
        {"CRC32C-32", ""}, {"CRC-32C", ""},
    };
    for (const auto& c : cases) {
        const std::string ctx = init(c.name);
        if (*c.digest_of_abc == '\0')
            EXPECT_EQ(ctx, "rc=446") << "[" << c.name << "]";
        else
            EXPECT_EQ(final_of(update(ctx, "abc")), c.digest_of_abc) << "[" << c.name << "]";
    }
    // A name with a NUL inside is not a name the package knows.
    EXPECT_EQ(call(QAVDigestInit, {fakehost::arg(std::string("MD5\0", 4))}), "rc=446");
    // No argument, or an omitted one: MD5.
    EXPECT_EQ(final_of(call(QAVDigestInit, {})), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(final_of(call(QAVDigestInit, {fakehost::omitted()})), "d41d8cd98f00b204e9800998ecf8427e");
}

// The name look-up agrees with a plain comparison with every name and
// alias, ignoring the case of ASCII letters only: on each name, each byte
// of it set to every value, each prefix and each name one byte longer.
TEST(AlgorithmLookup, AgreesWithAPlainComparisonOfEveryName)
{
    std::vector<std::pair<std::string, const qav::Algorithm*>> names;
    for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a) {
        names.emplace_back(a->names.name, a);
        for (const char* alias : a->names.aliases)
            if (alias != nullptr)
                names.emplace_back(alias, a);
    }
    auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; };
    auto plain = [&](const std::string& s) -> const qav::Algorithm* {
        for (const auto& [n, a] : names)
            if (n.size() == s.size() && std::equal(n.begin(), n.end(), s.begin(), [&](char x, char y) {
                    return upper(static_cast<unsigned char>(x)) == upper(static_cast<unsigned char>(y));
                }))
                return a;
        return nullptr;
    };
    std::vector<std::string> tries;
    for (const auto& [n, a] : names) {
        for (std::size_t i = 0; i < n.size(); ++i)
            for (int v = 0; v < 256; ++v) {
                std::string t = n;
                t[i] = static_cast<char>(v);
                tries.push_back(t);
            }
        for (std::size_t k = 1; k < n.size(); ++k)
            tries.push_back(n.substr(0, k));
        for (int v = 0; v < 256; ++v)
            tries.push_back(n + static_cast<char>(v));
    }
    std::size_t found = 0;
    for (const std::string& t : tries) {
        const qav::Algorithm* want = plain(t);
        found += want != nullptr;
        // The name alone in its buffer, so a load past its end would be seen
        // by the address sanitizer.
        const std::unique_ptr<char[]> alone(new char[t.size()]);
        std::memcpy(alone.get(), t.data(), t.size());
        ASSERT_EQ(qav::find_algorithm(alone.get(), t.size()), want)
            << "[" << ref::hex_text(reinterpret_cast<const unsigned char*>(t.data()), t.size()) << "]";
    }
    EXPECT_GT(found, names.size());
}

TEST_F(Incremental, WhatIsNotAContextIsRefused)
{
    const std::string good = update(init("MD5"), "abc");
    const std::string sha = update(init("SHA"), "abc");
    ASSERT_EQ(good.size(), qav::context_size(*qav::find_algorithm("MD5", 3)));
    auto with = [](std::string s, std::size_t at, char c) {
        s[at] = c;
        return s;
    };
    const std::string cases[] = {
        "",
        "abc",
        "QAVctx1",
        good.substr(0, good.size() - 1),
        good + "x",
        with(good, 0, 'q'),                          // tag
        with(good, 7, 9),                            // no such algorithm
        with(good, 7, sha[7]),                       // an MD5 body under SHA-1's id
        with(good, 16 + 16 + 3, 'x'),                // a byte past the 3 pending ones
        with(good, good.size() - 1, 1),
        with(good, 8, 2),                            // count no longer matches the pending bytes
        sha.substr(0, good.size()),
        std::string(good.size(), '\0'),
    };
    for (const auto& c : cases) {
        EXPECT_EQ(update(c, "x"), "rc=449") << ::testing::PrintToString(c);
        EXPECT_EQ(final_of(c), "rc=449") << ::testing::PrintToString(c);
    }
    for (auto fn : {QAVDigestUpdate, QAVDigestFinal}) {
        EXPECT_EQ(call(fn, {}), "rc=443");
        EXPECT_EQ(call(fn, {fakehost::omitted()}), "rc=449");
    }
}

TEST_F(Incremental, DecoderNeverReadsPastTheString)
{
    // Every prefix of a good context, each in a buffer of exactly its size
    // (ASan catches a read past it).
    const std::string good = update(init("SHA"), bytes(10, 4));
    for (std::size_t n = 0; n <= good.size(); ++n) {
        std::vector<char> exact(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        qav::Progress s;
        const auto* algo = qav::decode_context(exact.data(), exact.size(), s);
        EXPECT_EQ(algo != nullptr, n == good.size()) << n;
    }
}

TEST_F(Incremental, LongMessagesAcrossTheSizesOfPieces)
{
    // 1 MiB and more in large pieces: the path that skips the pending bytes.
    const std::string msg = bytes((1u << 20) + 77, 9);
    for (const auto& a : kAlgos) {
        std::string ctx = init(a.name);
        for (std::size_t at = 0; at < msg.size(); at += 300007)
            ctx = update(ctx, msg.substr(at, 300007));
        EXPECT_EQ(final_of(ctx), expected(a, msg)) << a.name;
    }
}

// A context carries a check: every changed byte of it, in any algorithm's
// context and at any count of pending bytes, is refused, and so is a
// context relabelled as another algorithm of the same size.
TEST_F(Incremental, EveryDamagedByteIsRefused)
{
    for (const auto& a : kAlgos) {
        for (std::size_t n : {0u, 3u, 64u, 200u}) {
            const std::string ctx = update(init(a.name), bytes(n, static_cast<std::uint32_t>(n)));
            ASSERT_NE(ctx.rfind("rc=", 0), 0u) << a.name;
            for (std::size_t at = 0; at < ctx.size(); ++at) {
                for (unsigned flip : {0x01u, 0x80u, 0xFFu}) {
                    std::string bad = ctx;
                    bad[at] = static_cast<char>(bad[at] ^ flip);
                    ASSERT_EQ(final_of(bad), "rc=449") << a.name << " after " << n << " bytes, byte " << at << " ^ " << flip;
                }
            }
        }
    }
    // Relabelled: SHA-256's context under SHA-224's id, and the other way.
    const std::string s256 = update(init("SHA256"), "abc"), s224 = update(init("SHA224"), "abc");
    ASSERT_EQ(s256.size(), s224.size());
    std::string relabelled = s256;
    relabelled[7] = s224[7];
    EXPECT_EQ(final_of(relabelled), "rc=449");
    relabelled = s224;
    relabelled[7] = s256[7];
    EXPECT_EQ(final_of(relabelled), "rc=449");
}

TEST(ContextCheck, Crc32cOfTheStandardCheckString)
{
    // The check value of CRC-32C (RFC 3720, B.4's polynomial): "123456789".
    const std::string nine = "123456789";
    EXPECT_EQ(qav::crc32c(reinterpret_cast<const std::uint8_t*>(nine.data()), nine.size()), 0xE3069283u);
    EXPECT_EQ(qav::crc32c(nullptr, 0), 0u);
}

}  // namespace
