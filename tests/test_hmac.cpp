// QAVHmac, QAVHmacInit and the forms of a digest, as the host calls them.
#include "fakehost.h"
#include "reference.h"

#include "digest/qavcontext.h"
#include "digest/qavtext.h"
#include "digest/qavhmac.h"
#include "rexx/qaventry.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using fakehost::Result;

namespace {

std::string call(fakehost::EntryFn fn, std::vector<fakehost::Arg> args)
{
    Result r(256);
    const qav::HostRet rc = fn("F", static_cast<qav::HostCount>(args.size()), args.data(), "Q", &r.rx);
    return rc == 0 ? r.value() : "rc=" + std::to_string(rc);
}

std::string hmac_hex(const std::string& key, const std::string& data, const std::string& alg)
{
    return call(QAVHmac, {fakehost::arg(key), fakehost::arg(data), fakehost::arg(alg), fakehost::arg("hex")});
}

std::string bytes(std::size_t n, std::uint32_t seed)
{
    auto v = ref::pattern(n, seed);
    return std::string(v.begin(), v.end());
}

std::string hex_of(const std::vector<std::uint8_t>& d) { return ref::hex_text(d.data(), d.size()); }

const std::uint8_t* u8(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

std::vector<std::string> hmac_algorithms()
{
    std::vector<std::string> out;
    for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a)
        if (a->hmac)
            out.push_back(a->names.name);
    return out;
}

class Hmac : public ::testing::Test {
protected:
    void SetUp() override { fakehost::reset(); }
};

std::string counting(int from, int to)
{
    std::string s;
    for (int i = from; i <= to; ++i)
        s += static_cast<char>(i);
    return s;
}

// RFC 2202's test cases for HMAC-MD5 and HMAC-SHA-1 and RFC 4231's for the
// SHA-2 family (its case 5 gives the first 128 bits only).
struct Vector {
    const char* algorithm;
    std::string key, data;
    const char* mac;
};

const std::string k4231[] = {std::string(20, '\x0b'), "Jefe", std::string(20, '\xaa'), counting(1, 25),
                             std::string(20, '\x0c'), std::string(131, '\xaa'), std::string(131, '\xaa')};
const std::string d4231[] = {
    "Hi There",
    "what do ya want for nothing?",
    std::string(50, '\xdd'),
    std::string(50, '\xcd'),
    "Test With Truncation",
    "Test Using Larger Than Block-Size Key - Hash Key First",
    "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
    "hashed before being used by the HMAC algorithm."};
const char* const r4231[4][7] = {
    {"896fb1128abbdf196832107cd49df33f47b4b1169912ba4f53684b22", "a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44",
     "7fb3cb3588c6c1f6ffa9694d7d6ad2649365b0c1f65d69d1ec8333ea", "6c11506874013cac6a2abc1bb382627cec6a90d86efc012de7afec5a",
     "0e2aea68a90c8d37c988bcdb9fca6fa8", "95e9a0db962095adaebe9b2d6f0dbce2d499f112f2d2b7273fa6870e",
     "3a854166ac5d9f023f54d517d0b39dbd946770db9c2b95c9f6f565d1"},
    {"b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7",
     "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
     "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe",
     "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b", "a3b6167473100ee06e0c796c2955552b",
     "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54",
     "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    {"afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6",
     "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649",
     "88062608d3e6ad8a0aa2ace014c8a86f0aa635d947ac9febe83ef4e55966144b2a5ab39dc13814b94e3ab6e101a34f27",
     "3e8a69b7783c25851933ab6290af6ca77a9981480850009cc5577c6e1f573b4e6801dd23c4a7d679ccf8a386c674cffb",
     "3abf34c3503b2a23a46efc619baef897",
     "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952",
     "6617178e941f020d351e2f254e8fd32c602420feb0b8fb9adccebb82461e99c5a678cc31e799176d3860e6110c46523e"},
    {"87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854",
     "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737",
     "fa73b0089d56a284efb0f0756c890be9b1b5dbdd8ee81a3655f83e33b2279d39bf3e848279a722c806b485a47e67c807b946a337bee8942674278859e13292fb",
     "b0ba465637458c6990e5a8c5f61d4af7e576d97ff94b872de76f8050361ee3dba91ca5c11aa25eb4d679275cc5788063a5f19741120c4f2de2adebeb10a298dd",
     "415fad6271580a531d4179bc891d87a6",
     "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598",
     "e37b6a775dc87dbaa4dfa9f96e5e3ffddebd71f8867289865df5a32d20cdc944b6022cac3c4982b10d5eeb55c3e4de15134676fb6de0446065c97440fa8c6a58"},
};

const Vector k2202[] = {
    {"MD5", std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
    {"MD5", "Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
    {"MD5", std::string(16, '\xaa'), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6"},
    {"MD5", counting(1, 25), std::string(50, '\xcd'), "697eaf0aca3a3aea3a75164746ffaa79"},
    {"MD5", std::string(16, '\x0c'), "Test With Truncation", "56461ef2342edc00f9bab995690efd4c"},
    {"MD5", std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
     "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
    {"MD5", std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
     "6f630fad67cda0ee1fb1f562db3aa53e"},
    {"SHA1", std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
    {"SHA1", "Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
    {"SHA1", std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
    {"SHA1", counting(1, 25), std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
    {"SHA1", std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
    {"SHA1", std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
     "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    {"SHA1", std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
     "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
};

TEST_F(Hmac, TheRfcTestCases)
{
    for (const Vector& v : k2202)
        EXPECT_EQ(hmac_hex(v.key, v.data, v.algorithm), v.mac) << v.algorithm << " key " << ::testing::PrintToString(v.key);
    const char* sha2[] = {"SHA224", "SHA256", "SHA384", "SHA512"};
    for (int a = 0; a < 4; ++a)
        for (int t = 0; t < 7; ++t) {
            const std::string mac = hmac_hex(k4231[t], d4231[t], sha2[a]);
            EXPECT_EQ(mac.substr(0, std::strlen(r4231[a][t])), r4231[a][t]) << sha2[a] << " test case " << t + 1;
            // The same through the pieces.
            std::string ctx = call(QAVHmacInit, {fakehost::arg(k4231[t]), fakehost::arg(sha2[a])});
            for (std::size_t at = 0; at < d4231[t].size(); at += 7)
                ctx = call(QAVDigestUpdate, {fakehost::arg(ctx), fakehost::arg(d4231[t].substr(at, 7))});
            EXPECT_EQ(call(QAVDigestFinal, {fakehost::arg(ctx), fakehost::arg("hex")}), mac) << sha2[a] << " " << t + 1;
        }
}

// Every algorithm with an HMAC against OpenSSL's: keys across and past
// the block (hashed first), data across the one- and two-block framing.
TEST_F(Hmac, AgreesWithTheReferenceOverKeyAndDataLengths)
{
    const std::string data = bytes(1100, 7), key = bytes(300, 11);
    for (const std::string& alg : hmac_algorithms()) {
        const qav::Algorithm& a = *qav::find_algorithm(alg.data(), alg.size());
        // BLAKE3's reference is a process (b3sum) a call: every 13th length,
        // and those about the key's 32 bytes and a chunk's 1024.
        const std::size_t step = alg == "BLAKE3" ? 13 : 1;
        auto sampled = [step](std::size_t n) {
            return step == 1 || n % step == 0 || (n >= 30 && n <= 34) || (n >= 1022 && n <= 1026);
        };
        for (std::size_t kn = 0; kn <= 300; ++kn) {
            if (!sampled(kn))
                continue;
            std::uint8_t mac[qav::MAX_DIGEST];
            qav::hmac(a, u8(key), kn, u8(data), 100, mac);
            ASSERT_EQ(ref::hex_text(mac, a.digest_size), hex_of(ref::hmac(alg, u8(key), kn, u8(data), 100)))
                << alg << " key of " << kn << " bytes";
        }
        for (std::size_t kn : {std::size_t{0}, std::size_t{1}, a.block_size, a.block_size + 1, std::size_t{300}})
            for (std::size_t n = 0; n <= 1100; ++n) {
                if (!sampled(n))
                    continue;
                std::uint8_t mac[qav::MAX_DIGEST];
                qav::hmac(a, u8(key), kn, u8(data), n, mac);
                ASSERT_EQ(ref::hex_text(mac, a.digest_size), hex_of(ref::hmac(alg, u8(key), kn, u8(data), n)))
                    << alg << " key of " << kn << " bytes, data of " << n;
            }
    }
}

TEST_F(Hmac, PiecesGiveTheOneShotHmacAndAContextIsAValue)
{
    std::mt19937 rng(5);
    const std::string data = bytes(3000, 3);
    for (const std::string& alg : hmac_algorithms()) {
        const std::string key = bytes(rng() % 200, 9);
        const std::string whole = hmac_hex(key, data, alg);
        std::string ctx = call(QAVHmacInit, {fakehost::arg(key), fakehost::arg(alg)});
        std::string half;
        for (std::size_t at = 0; at < data.size();) {
            const std::size_t take = std::min<std::size_t>(rng() % 300, data.size() - at);
            ctx = call(QAVDigestUpdate, {fakehost::arg(ctx), fakehost::arg(data.substr(at, take))});
            at += take;
            if (half.empty() && at >= data.size() / 2)
                half = ctx;
        }
        EXPECT_EQ(call(QAVDigestFinal, {fakehost::arg(ctx), fakehost::arg("hex")}), whole) << alg;
        // The default form is the algorithm's own text, as for its digest.
        EXPECT_EQ(ref::unhex(call(QAVDigestFinal, {fakehost::arg(ctx)})), ref::unhex(whole)) << alg;
        // A context met again continues from where it was.
        EXPECT_EQ(call(QAVDigestFinal, {fakehost::arg(half)}), call(QAVDigestFinal, {fakehost::arg(half)})) << alg;
        // An HMAC context is not the digest's: the same bytes digested plainly differ.
        EXPECT_NE(call(QAVDigestFinal, {fakehost::arg(call(QAVDigestInit, {fakehost::arg(alg)})), fakehost::arg("hex")}),
                  hmac_hex(key, "", alg));
    }
}

TEST_F(Hmac, EveryDamagedByteOfAnHmacContextIsRefused)
{
    for (const std::string& alg : hmac_algorithms()) {
        const std::string ctx =
            call(QAVDigestUpdate, {fakehost::arg(call(QAVHmacInit, {fakehost::arg("key"), fakehost::arg(alg)})),
                                   fakehost::arg(bytes(5, 1))});
        const qav::Algorithm& a = *qav::find_algorithm(alg.data(), alg.size());
        ASSERT_EQ(ctx.size(), qav::context_size(a, true)) << alg;
        for (std::size_t at = 0; at < ctx.size(); ++at)
            for (unsigned flip : {0x01u, 0x80u}) {
                std::string bad = ctx;
                bad[at] = static_cast<char>(bad[at] ^ flip);
                ASSERT_EQ(call(QAVDigestFinal, {fakehost::arg(bad)}), "rc=449") << alg << " byte " << at << " ^ " << flip;
            }
        // Nor is an HMAC context's body taken as a plain one by cutting it.
        std::string cut = ctx.substr(0, qav::context_size(a));
        cut[7] = static_cast<char>(cut[7] & 0x7F);
        EXPECT_EQ(call(QAVDigestFinal, {fakehost::arg(cut)}), "rc=449") << alg;
    }
}

TEST_F(Hmac, BadArgumentsAndBytesTakenAsTheyAre)
{
    using fakehost::arg;
    using fakehost::omitted;
    struct Case {
        std::vector<fakehost::Arg> args;
        const char* rc;
    };
    const std::string k = "key", d = "data", md5 = "MD5", bogus = "MD6", hexmixed = "Hex", sha1 = "SHA1";
    const Case cases[] = {
        {{}, "rc=443"},
        {{arg(k)}, "rc=443"},
        {{omitted(), arg(d)}, "rc=443"},
        {{arg(k), omitted()}, "rc=443"},
        {{arg(k), arg(d), arg(bogus)}, "rc=446"},
        {{arg(k), arg(d), arg(md5), arg(hexmixed)}, "rc=450"},
        {{arg(k), arg(d), arg(md5), arg(bogus)}, "rc=450"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(QAVHmac, c.args), c.rc) << c.args.size() << " arguments";
    EXPECT_EQ(call(QAVHmacInit, {}), "rc=443");
    EXPECT_EQ(call(QAVHmacInit, {omitted()}), "rc=443");
    EXPECT_EQ(call(QAVHmacInit, {arg(k), arg(bogus)}), "rc=446");
    // Empty key and data are an HMAC like any other; omitted and empty
    // algorithm and form are the defaults (MD5, its own text).
    EXPECT_EQ(call(QAVHmac, {arg(""), arg("")}), hex_of(ref::hmac("MD5", nullptr, 0, nullptr, 0)));
    const std::string empty;
    EXPECT_EQ(call(QAVHmac, {arg(k), arg(d), arg(empty), arg(empty)}), call(QAVHmac, {arg(k), arg(d)}));
    EXPECT_EQ(call(QAVHmac, {arg(k), arg(d), omitted(), omitted()}), hmac_hex(k, d, md5));
    // SHA-1's own text is QAV_SHA's groups.
    const std::string groups = call(QAVHmac, {arg(k), arg(d), arg(sha1)});
    EXPECT_EQ(groups.size(), 44u);
    EXPECT_EQ(ref::unhex(groups), ref::unhex(hmac_hex(k, d, sha1)));
    // NULs in key and data are bytes like others.
    const std::string knul("k\0y", 3), dnul("d\0\0a", 4);
    EXPECT_EQ(hmac_hex(knul, dnul, "SHA256"), hex_of(ref::hmac("SHA256", u8(knul), 3, u8(dnul), 4)));
    EXPECT_NE(hmac_hex(knul, dnul, "SHA256"), hmac_hex("k", "d", "SHA256"));
}

// RFC 4648, section 10.
TEST(Forms, Base64OfTheRfcTestVectors)
{
    struct Case {
        const char *in, *padded, *url;
    };
    const Case cases[] = {{"", "", ""},           {"f", "Zg==", "Zg"},         {"fo", "Zm8=", "Zm8"},
                          {"foo", "Zm9v", "Zm9v"}, {"foob", "Zm9vYg==", "Zm9vYg"}, {"fooba", "Zm9vYmE=", "Zm9vYmE"},
                          {"foobar", "Zm9vYmFy", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        char out[16];
        const std::size_t n = std::strlen(c.in);
        EXPECT_EQ(std::string(out, qav::base64(u8(c.in), n, false, out)), c.padded) << c.in;
        EXPECT_EQ(std::string(out, qav::base64(u8(c.in), n, true, out)), c.url) << c.in;
    }
    // The two alphabets differ in their last two letters.
    const std::uint8_t high[] = {0xFB, 0xFF, 0xBF};
    char out[8];
    EXPECT_EQ(std::string(out, qav::base64(high, 3, false, out)), "+/+/");
    EXPECT_EQ(std::string(out, qav::base64(high, 3, true, out)), "-_-_");
}

// Every form of every algorithm's digest, through QAVDigest, QAVFileDigest
// and QAVDigestFinal, against the reference digest's bytes.
TEST(Forms, EveryFormOfEveryAlgorithmByEveryFunction)
{
    fakehost::reset();
    using fakehost::arg;
    const std::string msg = bytes(333, 4);
    const std::string file = ::testing::TempDir() + "qav_forms.bin";
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(msg.data(), 1, msg.size(), f);
        std::fclose(f);
    }
    for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a) {
        const std::string alg = a->names.name;
        const auto raw = ref::raw_by_name(alg, u8(msg), msg.size());
        std::string lower = hex_of(raw), upper = lower;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        char b64[qav::MAX_FORM_TEXT], b64url[qav::MAX_FORM_TEXT];
        const std::string padded(b64, qav::base64(raw.data(), raw.size(), false, b64));
        const std::string url(b64url, qav::base64(raw.data(), raw.size(), true, b64url));
        const std::string own = ref::by_name(alg, u8(msg), msg.size());
        struct Case {
            const char* form;
            std::string want;
        };
        const Case cases[] = {{"", own},          {"hex", lower},       {"HEX", upper},
                              {"base64", padded}, {"BASE64", padded},   {"Base64Url", url},
                              {"base64url", url}, {"binary", std::string(raw.begin(), raw.end())},
                              {"Binary", std::string(raw.begin(), raw.end())}};
        const std::string ctx = call(QAVDigestUpdate, {arg(call(QAVDigestInit, {arg(alg)})), arg(msg)});
        const std::string empty;
        for (const Case& c : cases) {
            const std::string form = c.form;
            EXPECT_EQ(call(QAVDigest, {arg(msg), arg(alg), arg(form)}), c.want) << alg << " " << form;
            EXPECT_EQ(call(QAVFileDigest, {arg(file), arg(alg), arg(empty), arg(form)}), c.want) << alg << " " << form;
            EXPECT_EQ(call(QAVDigestFinal, {arg(ctx), arg(form)}), c.want) << alg << " " << form;
        }
        for (const char* bad : {"Hex", "hEX", "base32", "base64 ", "raw"}) {
            const std::string form = bad;
            EXPECT_EQ(call(QAVDigest, {arg(msg), arg(alg), arg(form)}), "rc=450") << bad;
            EXPECT_EQ(call(QAVFileDigest, {arg(file), arg(alg), arg(empty), arg(form)}), "rc=450") << bad;
            EXPECT_EQ(call(QAVDigestFinal, {arg(ctx), arg(form)}), "rc=450") << bad;
        }
    }
    std::remove(file.c_str());
}

}  // namespace

namespace {

// Lengths a name asks for: SHAKE's any multiple of 8 bits to 8192, by
// every function that takes an algorithm, against OpenSSL's XOF; lengths
// no algorithm allows refused with 446.
TEST(Lengths, AskedByNameThroughEveryFunction)
{
    fakehost::reset();
    using fakehost::arg;
    const std::string msg = bytes(1000, 8);
    const std::string file = ::testing::TempDir() + "qav_lengths.bin";
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(msg.data(), 1, msg.size(), f);
        std::fclose(f);
    }
    const std::string hex = "hex", empty;
    for (const char* xof : {"SHAKE128", "SHAKE256"})
        for (std::size_t bits : {8, 160, 256, 512, 1344, 1352, 4096, 8192}) {
            const std::string name = std::string(xof) + "-" + std::to_string(bits);
            const std::string want = ref::shake(xof, u8(msg), msg.size(), bits / 8);
            EXPECT_EQ(call(QAVDigest, {arg(msg), arg(name)}), want) << name;
            EXPECT_EQ(call(QAVFileDigest, {arg(file), arg(name), arg(empty), arg(hex)}), want) << name;
            std::string ctx = call(QAVDigestInit, {arg(name)});
            for (std::size_t at = 0; at < msg.size(); at += 333)
                ctx = call(QAVDigestUpdate, {arg(ctx), arg(msg.substr(at, 333))});
            EXPECT_EQ(call(QAVDigestFinal, {arg(ctx)}), want) << name;
            EXPECT_EQ(call(QAVDigest, {arg(msg), arg(name), arg("binary")}).size(), bits / 8) << name;
        }
    for (const char* bad : {"SHAKE128-0", "SHAKE128-7", "SHAKE128-12", "SHAKE128-8200", "SHAKE128-08",
                            "SHAKE128-+8", "SHAKE128--8", "SHAKE128-", "SHA3-256-128", "MD5-64", "SHAKE-256",
                            "SHAKE128-99999999999999999999"}) {
        const std::string name = bad;
        EXPECT_EQ(call(QAVDigest, {arg(msg), arg(name)}), "rc=446") << bad;
        EXPECT_EQ(call(QAVDigestInit, {arg(name)}), "rc=446") << bad;
        EXPECT_EQ(call(QAVFileDigest, {arg(file), arg(name)}), "rc=446") << bad;
    }
    // SHAKE and the checksums have no HMAC; SHA-3 pads its key to the rate, as OpenSSL does.
    for (const char* none : {"CRC", "CRC32B", "BSD", "SYSV", "SHAKE256"}) {
        const std::string name = none, key = "k";
        EXPECT_EQ(call(QAVHmac, {arg(key), arg(msg), arg(name)}), "rc=446") << none;
        EXPECT_EQ(call(QAVHmacInit, {arg(key), arg(name)}), "rc=446") << none;
    }
    const std::string k = "key", shake = "SHAKE128", shake_n = "SHAKE256-512";
    EXPECT_EQ(call(QAVHmac, {arg(k), arg(msg), arg(shake)}), "rc=446");
    EXPECT_EQ(call(QAVHmac, {arg(k), arg(msg), arg(shake_n)}), "rc=446");
    EXPECT_EQ(call(QAVHmacInit, {arg(k), arg(shake)}), "rc=446");
    // A SHAKE context of one length continues with its length.
    const std::string c512 = call(QAVDigestInit, {arg(std::string("SHAKE128-512"))});
    EXPECT_EQ(call(QAVDigestFinal, {arg(call(QAVDigestUpdate, {arg(c512), arg(msg)}))}),
              ref::shake("SHAKE128", u8(msg), msg.size(), 64));
    std::remove(file.c_str());
}

}  // namespace
