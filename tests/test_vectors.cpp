// The standards' own test messages, and the framing boundaries.
#include "variants.h"

#include "digest/qavframe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

struct Vector {
    std::string input, digest;
};

// RFC 1321, A.5.
const Vector kMd5[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// RFC 1320, A.5.
const Vector kMd4[] = {
    {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
    {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
    {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
    {"message digest", "d9130a8164549fe818874806e1c7014b"},
    {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "043f8582f241db351ce627e153e7f0e4"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "e33b4ddc9c38f2199c3e7b164fcc0536"},
};

// FIPS 180-1, appendices A to C, and a first group with leading zeros.
const Vector kSha1[] = {
    {"abc", "A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "84983E44 1C3BD26E BAAE4AA1 F95129E5 E54670F1"},
    {std::string(1000000, 'a'), "34AA973C D4C4DAA4 F61EEB2B DBAD2731 6534016F"},
    {std::string(64, 'a'), "0098BA82 4B5C1642 7BD7A112 2A5A442A 25EC644D"},
    {"", "DA39A3EE 5E6B4B0D 3255BFEF 95601890 AFD80709"},
};

// FIPS 180-4's examples (the NIST example pages for SHA-256 and SHA-512):
// each input with its SHA-256 and SHA-512 digests.
struct Vector2 {
    std::string input, sha256, sha512;
};
const Vector2 kSha2[] = {
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
     "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c335"
     "96fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd70354ec631238ca3445"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1",
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
     "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
     "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
     "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
};

void check(const ref::Engine& e, const Vector& v)
{
    if (!e.available)
        return;
    EXPECT_EQ(e.ours(bytes(v.input), v.input.size()), v.digest)
        << e.name << " of " << v.input.size() << " bytes \"" << v.input.substr(0, 60) << "\"";
}

TEST(Vectors, Rfc1321Md5)
{
    for (const auto& v : kMd5)
        check(ref::engines()[0], v);
}

TEST(Vectors, Rfc1320Md4)
{
    for (const auto& v : kMd4)
        check(ref::engines()[1], v);
}

class ShaVariants : public ref::VariantTest {};

TEST_P(ShaVariants, Fips1801)
{
    if (std::string(GetParam().name).rfind("sha1", 0) != 0)
        return;
    for (const auto& v : kSha1)
        check(GetParam(), v);
}

TEST_P(ShaVariants, Fips1804)
{
    const std::string name = GetParam().name;
    for (const auto& v : kSha2) {
        if (name.rfind("sha256", 0) == 0)
            check(GetParam(), {v.input, v.sha256});
        else if (name.rfind("sha512", 0) == 0)
            check(GetParam(), {v.input, v.sha512});
    }
}

std::vector<ref::Engine> sha_engines()
{
    std::vector<ref::Engine> out;
    for (const auto& e : ref::engines())
        if (std::string(e.name).rfind("sha", 0) == 0)
            out.push_back(e);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Variants, ShaVariants, ::testing::ValuesIn(sha_engines()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Vectors, TheFastestVariantTheCpuHasRuns)
{
    namespace sha = qav::sha;
    namespace sha256 = qav::sha256;
    if (sha::shani_available())
        EXPECT_EQ(sha::chosen(), sha::compress_shani);
    else if (sha::armce_available())
        EXPECT_EQ(sha::chosen(), sha::compress_armce);
    else if (sha::avx2_available())
        EXPECT_EQ(sha::chosen(), sha::compress_avx2);
    else
        EXPECT_EQ(sha::chosen(), sha::compress_portable);

    if (sha::shani_available())
        EXPECT_EQ(sha256::chosen(), sha256::compress_shani);
    else if (sha256::armce_available())
        EXPECT_EQ(sha256::chosen(), sha256::compress_armce);
    else
        EXPECT_EQ(sha256::chosen(), sha256::compress_portable);
}

TEST(Vectors, TheFastestSha512VariantTheCpuHasRuns)
{
    if (qav::sha::avx2_available())
        EXPECT_EQ(qav::sha512::chosen(), qav::sha512::compress_avx2);
    else
        EXPECT_EQ(qav::sha512::chosen(), qav::sha512::compress_portable);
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
        EXPECT_EQ(qav::PADLEN(c.n), c.padlen) << "n = " << c.n;
        EXPECT_EQ(qav::NBLOCKS(c.n), c.nblocks) << "n = " << c.n;
        EXPECT_EQ((c.n + qav::PADLEN(c.n)) % 64, 56u) << "n = " << c.n;
    }
}

// The blocks the framing hands to an engine, for a message of n bytes.
template <qav::LengthOrder ORDER>
std::vector<std::uint8_t> framed(const std::vector<std::uint8_t>& msg)
{
    std::vector<std::uint8_t> out;
    qav::FRAME<qav::Shape<64, 8, ORDER>>(msg.data(), msg.size(), [&](const std::uint8_t* b, std::size_t k) {
        out.insert(out.end(), b, b + 64 * k);
    });
    return out;
}

TEST(Framing, BlocksCarryMessagePadAndBitCount)
{
    for (std::size_t n : {0u, 55u, 56u, 63u, 64u, 119u, 120u}) {
        auto msg = ref::pattern(n, static_cast<std::uint32_t>(n));
        auto le = framed<qav::LengthOrder::little>(msg);
        auto be = framed<qav::LengthOrder::big>(msg);
        ASSERT_EQ(le.size(), 64 * qav::NBLOCKS(n)) << n;
        ASSERT_EQ(be.size(), le.size()) << n;
        EXPECT_TRUE(std::equal(msg.begin(), msg.end(), le.begin())) << n;
        EXPECT_EQ(le[n], 0x80) << n;
        for (std::size_t i = n + 1; i < le.size() - 8; ++i)
            ASSERT_EQ(le[i], 0) << "n = " << n << " byte " << i;
        const std::uint64_t bits = 8 * n;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(le[le.size() - 8 + i], static_cast<std::uint8_t>(bits >> (8 * i))) << n;
            EXPECT_EQ(be[be.size() - 1 - i], static_cast<std::uint8_t>(bits >> (8 * i))) << n;
        }
    }
    // 55 bytes: the little-endian length is B8 01 and six zeros.
    auto le55 = framed<qav::LengthOrder::little>(ref::pattern(55));
    EXPECT_EQ(le55[56], 0xB8);
    EXPECT_EQ(le55[57], 0x01);
}

}  // namespace

namespace {

TEST(DigestText, VectorAndTableRenderingAgree)
{
    // Every byte value in every position, leading zeros included.
    for (std::uint32_t b = 0; b < 256; ++b) {
        const std::uint32_t w = b | (b ^ 0x0F) << 8 | (255 - b) << 16 | (b * 7 & 0xFF) << 24;
        const std::uint32_t state[4] = {w, ~w, w << 4, b};
        char fast[qav::MDTEXT_LEN], table[qav::MDTEXT_LEN];
        qav::RENDER_MD(state, fast);
        qav::RENDER_MD_TABLE(state, table);
        ASSERT_EQ(std::string(fast, 32), std::string(table, 32)) << "byte " << b;
    }
    const std::uint32_t state[4] = {0x0F00FFA0u, 0, 0xFFFFFFFFu, 0x10325476u};
    char text[qav::MDTEXT_LEN];
    qav::RENDER_MD_TABLE(state, text);
    EXPECT_EQ(std::string(text, 32), "a0ff000f00000000ffffffff76543210");
}

TEST(DigestText, ShaGroupsAreUpperCaseWithBlanks)
{
    const std::uint32_t state[5] = {0x0098BA82u, 0xABCDEF01u, 0, 0xFFFFFFFFu, 0x0000000Fu};
    char text[qav::SHATEXT_LEN];
    qav::RENDER_SHA(state, text);
    EXPECT_EQ(std::string(text, 44), "0098BA82 ABCDEF01 00000000 FFFFFFFF 0000000F");
}

}  // namespace
