// The standards' own test messages, and the framing boundaries.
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

// FIPS 180-4's examples (the NIST example pages for each member of the
// SHA-2 family): "abc", the 448-bit message for SHA-224 and SHA-256 and the
// 896-bit one for the 1024-bit-block members, a million 'a's, and the empty
// message.
const std::string kAbc = "abc";
const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string k896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
const std::string kMillion(1000000, 'a');

struct Named {
    const char* algorithm;  // the package's name
    std::string input, digest;
};
const Named kSha2[] = {
    {"SHA256", kAbc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"SHA256", k448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"SHA256", k896, "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"SHA256", kMillion, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"SHA256", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"SHA512", kAbc,
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {"SHA512", k448,
     "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c335"
     "96fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd70354ec631238ca3445"},
    {"SHA512", k896,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
     "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
    {"SHA512", kMillion,
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
     "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    {"SHA512", "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
     "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    {"SHA224", kAbc, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {"SHA224", k448, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
    {"SHA224", kMillion, "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"},
    {"SHA224", "", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
    {"SHA384", kAbc,
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {"SHA384", k896,
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
    {"SHA384", kMillion,
     "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
    {"SHA384", "",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
    {"SHA512/224", kAbc, "4634270f707b6a54daae7530460842e20e37ed265ceee9a43e8924aa"},
    {"SHA512/224", k896, "23fec5bb94d60b23308192640b0c453335d664734fe40e7268674af9"},
    {"SHA512/224", "", "6ed0dd02806fa89e25de060c19d3ac86cabb87d6a0ddd05c333b84f4"},
    {"SHA512/256", kAbc, "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23"},
    {"SHA512/256", k896, "3928e184fb8690f840da3988121d31be65cb9d3ef83ee6146feac861e19b563a"},
    {"SHA512/256", "", "c672b8d1ef56ed28ab87c3622c5114069bdd3ad7b8f9737498d0c01ecef0967a"},
};

// RIPEMD-160: the test set of the paper (Dobbertin, Bosselaers and
// Preneel, 1996).
const std::string kDigits = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
const Named kOthers[] = {
    {"RIPEMD160", "", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
    {"RIPEMD160", "a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
    {"RIPEMD160", "abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
    {"RIPEMD160", "message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
    {"RIPEMD160", "abcdefghijklmnopqrstuvwxyz", "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
    {"RIPEMD160", k448, "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
    {"RIPEMD160", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "b0e20b6e3116640286ed3a87a5713079b21f5189"},
    {"RIPEMD160", kDigits, "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
    {"RIPEMD160", kMillion, "52783243c1697bdbe16d37f97f68f08325dc1528"},
    // GB/T 32905-2016 (draft-shen-sm3-hash, appendix A): example 1
    // ("abc") and example 2 (64 bytes, "abcd" 16 times).
    {"SM3", kAbc, "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0"},
    {"SM3", [] {
         std::string s;
         for (int i = 0; i < 16; ++i)
             s += "abcd";
         return s;
     }(),
     "debe9ff92275b8a138604889c18e5a4d6fdb70e5387e5765293dcba39c0c5732"},
    // FIPS 202's functions at their default lengths (SHAKE128 256 bits,
    // SHAKE256 512): the NIST examples' "", "abc" and 1600 bits of 0xA3.
    {"SHA3-224", "", "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7"},
    {"SHA3-224", kAbc, "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
    {"SHA3-224", std::string(200, '\xa3'), "9376816aba503f72f96ce7eb65ac095deee3be4bf9bbc2a1cb7e11e0"},
    {"SHA3-256", "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
    {"SHA3-256", kAbc, "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    {"SHA3-256", std::string(200, '\xa3'), "79f38adec5c20307a98ef76e8324afbfd46cfd81b22e3973c65fa1bd9de31787"},
    {"SHA3-384", kAbc,
     "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"},
    {"SHA3-384", std::string(200, '\xa3'),
     "1881de2ca7e41ef95dc4732b8f5f002b189cc1e42b74168ed1732649ce1dbcdd76197a31fd55ee989f2d7050dd473e8f"},
    {"SHA3-512", kAbc,
     "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e"
     "10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"},
    {"SHAKE128", "", "7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26"},
    {"SHAKE256", "",
     "46b9dd2b0ba88d13233b3feb743eeb243fcd52ea62b81b82b50c27646ed5762f"
     "d75dc4ddd8c0f200cb05019d67b592f6fc821c49479ab48640292eacb3b7c4be"},
    // RFC 7693, appendices A and B.
    {"BLAKE2b", kAbc,
     "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
     "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923"},
    {"BLAKE2s", kAbc, "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982"},
    // BLAKE3's published test vectors: the empty input; and "abc".
    {"BLAKE3", "", "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
    {"BLAKE3", kAbc, "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85"},
    // The checksums' check values for "123456789" (the CRC catalogue's
    // CRC-32/CKSUM with cksum's length appended, CRC-32/ISO-HDLC as cksum -a
    // crc32b prints it, decimal, and the count), and what
    // coreutils 9.1's cksum, sum -r and sum -s print for it and for "abc".
    {"CRC", "123456789", "930766865 9"},
    {"CRC", "", "4294967295 0"},
    {"CRC32B", "123456789", "3421780262 9"},  // 0xcbf43926
    {"CRC32B", "", "0 0"},
    {"BSD", "123456789", "53615     1"},
    {"BSD", kAbc, "16556     1"},
    {"BSD", "", "00000     0"},
    {"SYSV", "123456789", "477 1"},
    {"SYSV", kAbc, "294 1"},
};

void check(const ref::Engine& e, const Vector& v)
{
    EXPECT_EQ(e.ours(bytes(v.input), v.input.size()), v.digest)
        << e.name << " of " << v.input.size() << " bytes \"" << v.input.substr(0, 60) << "\"";
}

class Standards : public ref::VariantTest {};

// Each algorithm's examples from its standard, over every variant of its engine.
TEST_P(Standards, Examples)
{
    const ref::Engine& e = GetParam();
    const auto run = [&](const char* algorithm, const auto& vectors) {
        if (e.algorithm == algorithm)
            for (const Vector& v : vectors)
                check(e, v);
    };
    run("MD5", kMd5);
    run("MD4", kMd4);
    run("SHA", kSha1);
    for (const auto& table : {std::span<const Named>(kSha2), std::span<const Named>(kOthers)})
        for (const Named& v : table)
            if (e.algorithm == v.algorithm)
                check(e, {v.input, v.digest});
}

INSTANTIATE_TEST_SUITE_P(Variants, Standards, ::testing::ValuesIn(ref::engines()),
                         [](const auto& info) { return info.param.name; });

// Every example through the table's row, as the functions that take an
// algorithm by name run it: the default text, and the digest's bytes.
TEST(Vectors, TheTableGivesEveryExample)
{
    for (const auto& table : {std::span<const Named>(kSha2), std::span<const Named>(kOthers)})
        for (const Named& v : table) {
            const qav::Algorithm* a = qav::find_algorithm(v.algorithm, std::strlen(v.algorithm));
            ASSERT_NE(a, nullptr) << v.algorithm;
            std::vector<char> text(a->text_size);
            a->digest_text(reinterpret_cast<const std::uint8_t*>(v.input.data()), v.input.size(), text.data());
            std::string t(text.begin(), text.end());
            if (qav::counted(a->form))  // a counted text is blank-filled to the row's size
                t.erase(t.find_last_not_of(' ') + 1);
            EXPECT_EQ(t, v.digest) << v.algorithm << " of " << v.input.size();
            std::vector<std::uint8_t> d(a->digest_size + 8);
            a->digest(reinterpret_cast<const std::uint8_t*>(v.input.data()), v.input.size(), a->digest_size, d.data());
            char shown[qav::MAX_FORM_TEXT];
            const std::size_t k = qav::render_form(qav::Form::standard, a->form, d.data(), a->digest_size, shown);
            EXPECT_EQ(std::string(shown, k), v.digest) << v.algorithm << " of " << v.input.size();
        }
}

TEST(Vectors, EveryAlgorithmHasExamples)
{
    for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a) {
        const std::string name = a->names.name;
        const auto named = [&](const Named& v) { return name == v.algorithm; };
        const bool found = name == "MD5" || name == "MD4" || name == "SHA" ||
                           std::any_of(std::begin(kSha2), std::end(kSha2), named) ||
                           std::any_of(std::begin(kOthers), std::end(kOthers), named);
        EXPECT_TRUE(found) << name << " has no examples from its standard";
    }
}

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
