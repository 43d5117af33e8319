// SHA-3 and SHAKE (FIPS 202) over every form of Keccak-f[1600]: NIST's
// example values, every message length to 1100 and some past 1 MiB
// against OpenSSL (libgcrypt on Windows), SHAKE's output at lengths either
// side of a block, and messages in pieces against the one-shot digest.
#include "digest/qavsponge.h"
#include "engine/qavcpu.h"
#include "engine/qavkeccak.h"

#include "reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using qav::KeccakOps;
namespace keccak = qav::engine::keccak;

// One function of FIPS 202 as the tests drive it: through given forms of
// the engine, one-shot or in pieces.
struct Function {
    const char* name;  // OpenSSL's (and the test's) name
    std::size_t rate, output;
    bool xof;
    void (*digest)(KeccakOps, const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t);
    KeccakOps (*ops)(std::size_t variant);
    // The message cut at `cuts` (ascending offsets), `len` bytes out.
    void (*pieces)(KeccakOps, const std::uint8_t*, std::size_t, const std::vector<std::size_t>&, std::uint8_t*,
                   std::size_t);
};

template <class S>
void pieces_of(KeccakOps ops, const std::uint8_t* p, std::size_t n, const std::vector<std::size_t>& cuts,
               std::uint8_t* out, std::size_t len)
{
    qav::SpongeStream<S> s;
    s.init();
    std::size_t at = 0;
    for (std::size_t c : cuts) {
        s.update(p + at, c - at, ops.compress);
        at = c;
    }
    s.update(p + at, n - at, ops.compress);
    s.final(out, len, ops);
}

template <class S>
constexpr Function function(const char* name, bool xof)
{
    return {name, S::RATE, S::OUTPUT, xof, qav::sponge_digest_with<S>, qav::variant_ops<S>, pieces_of<S>};
}

const Function FUNCTIONS[] = {
    function<qav::Sha3_224Sponge>("SHA3-224", false), function<qav::Sha3_256Sponge>("SHA3-256", false),
    function<qav::Sha3_384Sponge>("SHA3-384", false), function<qav::Sha3_512Sponge>("SHA3-512", false),
    function<qav::Shake128Sponge>("SHAKE128", true),  function<qav::Shake256Sponge>("SHAKE256", true),
};

const Function& named(const std::string& name)
{
    for (const Function& f : FUNCTIONS)
        if (name == f.name)
            return f;
    throw std::runtime_error("no function " + name);
}

// The reference: OpenSSL with each EVP_MD fetched once, or libgcrypt.
#if defined(_WIN32)
std::string theirs(const Function& f, const std::uint8_t* p, std::size_t n, std::size_t len)
{
    static const struct {
        const char* name;
        int algo;
    } ALGOS[] = {{"SHA3-224", GCRY_MD_SHA3_224}, {"SHA3-256", GCRY_MD_SHA3_256}, {"SHA3-384", GCRY_MD_SHA3_384},
                 {"SHA3-512", GCRY_MD_SHA3_512}, {"SHAKE128", GCRY_MD_SHAKE128}, {"SHAKE256", GCRY_MD_SHAKE256}};
    int algo = 0;
    for (const auto& a : ALGOS)
        if (std::strcmp(a.name, f.name) == 0)
            algo = a.algo;
    unsigned char probe[16];
    ref::gcrypt_digest(GCRY_MD_MD5, probe, 0, probe);  // initialises the library
    gcry_md_hd_t h;
    if (gcry_md_open(&h, algo, 0) != 0)
        throw std::runtime_error(std::string("gcry_md_open failed for ") + f.name);
    gcry_md_write(h, p, n);
    std::vector<unsigned char> d(len);
    if (f.xof)
        gcry_md_extract(h, algo, d.data(), len);
    else
        std::memcpy(d.data(), gcry_md_read(h, algo), len);
    gcry_md_close(h);
    return ref::hex_text(d.data(), len);
}
#else
std::string theirs(const Function& f, const std::uint8_t* p, std::size_t n, std::size_t len)
{
    struct Fetched {
        EVP_MD* md[std::size(FUNCTIONS)];
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        Fetched()
        {
            for (std::size_t i = 0; i < std::size(FUNCTIONS); ++i)
                md[i] = EVP_MD_fetch(nullptr, FUNCTIONS[i].name, nullptr);
        }
        ~Fetched()
        {
            for (EVP_MD* m : md)
                EVP_MD_free(m);
            EVP_MD_CTX_free(ctx);
        }
    };
    static const Fetched fetched;
    const EVP_MD* md = fetched.md[&f - FUNCTIONS];
    std::vector<unsigned char> d(len);
    bool ok = md != nullptr && EVP_DigestInit_ex2(fetched.ctx, md, nullptr) == 1 &&
              EVP_DigestUpdate(fetched.ctx, p, n) == 1;
    if (ok && f.xof)
        ok = EVP_DigestFinalXOF(fetched.ctx, d.data(), len) == 1;
    else if (ok)
        ok = EVP_DigestFinal_ex(fetched.ctx, d.data(), nullptr) == 1 && len == f.output;
    if (!ok)
        throw std::runtime_error(std::string("OpenSSL failed for ") + f.name);
    return ref::hex_text(d.data(), len);
}
#endif

std::string ours(const Function& f, KeccakOps ops, const std::uint8_t* p, std::size_t n, std::size_t len)
{
    std::vector<std::uint8_t> d(len + 1, 0xEE);
    f.digest(ops, p, n, d.data(), len);
    EXPECT_EQ(d[len], 0xEE) << f.name << " wrote past " << len << " bytes of output";
    return ref::hex_text(d.data(), len);
}

// The output lengths a test asks of a function: SHA-3's one; SHAKE's
// default and 1 byte, a block, a block and a byte, several blocks.
std::vector<std::size_t> lengths_of(const Function& f)
{
    if (!f.xof)
        return {f.output};
    return {f.output, 1, 168, 169, 1000};
}

// Every form of the permutation; those this CPU lacks are skipped.
class Keccak : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override
    {
        const auto& v = keccak::KECCAK_VARIANTS[GetParam()];
        if (!qav::cpu::has(v.needs) && ref::required(v.name))
            FAIL() << v.name << ": required by QAV_REQUIRE_VARIANTS, and this CPU lacks it";
        if (!qav::cpu::has(v.needs))
            GTEST_SKIP() << v.name << ": this CPU lacks it";
    }
    KeccakOps ops(const Function& f) const { return f.ops(GetParam()); }
};

// The messages of NIST's FIPS 202 examples: empty, "abc" and 1600 bits of
// 0xA3; SHAKE's output to 512 bits. The digests were written down from
// OpenSSL 3.0.22 and agree with the published examples where compared.
struct Example {
    const char* function;
    const char* message;  // "", "abc", or "A3x200"
    const char* digest;
};

constexpr Example EXAMPLES[] = {
    {"SHA3-224", "", "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7"},
    {"SHA3-224", "abc", "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
    {"SHA3-224", "A3x200", "9376816aba503f72f96ce7eb65ac095deee3be4bf9bbc2a1cb7e11e0"},
    {"SHA3-256", "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
    {"SHA3-256", "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    {"SHA3-256", "A3x200", "79f38adec5c20307a98ef76e8324afbfd46cfd81b22e3973c65fa1bd9de31787"},
    {"SHA3-384", "", "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2ac3713831264adb47fb6bd1e058d5f004"},
    {"SHA3-384", "abc", "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"},
    {"SHA3-384", "A3x200",
     "1881de2ca7e41ef95dc4732b8f5f002b189cc1e42b74168ed1732649ce1dbcdd76197a31fd55ee989f2d7050dd473e8f"},
    {"SHA3-512", "",
     "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a6"
     "15b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26"},
    {"SHA3-512", "abc",
     "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e"
     "10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"},
    {"SHA3-512", "A3x200",
     "e76dfad22084a8b1467fcf2ffa58361bec7628edf5f3fdc0e4805dc48caeeca8"
     "1b7c13c30adf52a3659584739a2df46be589c51ca1a4a8416df6545a1ce8ba00"},
    {"SHAKE128", "", "7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26"},
    {"SHAKE128", "",
     "7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26"
     "3cb1eea988004b93103cfb0aeefd2a686e01fa4a58e8a3639ca8a1e3f9ae57e2"},
    {"SHAKE128", "A3x200",
     "131ab8d2b594946b9c81333f9bb6e0ce75c3b93104fa3469d3917457385da037"
     "cf232ef7164a6d1eb448c8908186ad852d3f85a5cf28da1ab6fe343817197846"},
    {"SHAKE256", "",
     "46b9dd2b0ba88d13233b3feb743eeb243fcd52ea62b81b82b50c27646ed5762f"
     "d75dc4ddd8c0f200cb05019d67b592f6fc821c49479ab48640292eacb3b7c4be"},
    {"SHAKE256", "A3x200",
     "cd8a920ed141aa0407a22d59288652e9d9f1a7ee0c1e7c1ca699424da84a904d"
     "2d700caae7396ece96604440577da4f3aa22aeb8857f961c4cd8e06f0ae6610b"},
};

std::vector<std::uint8_t> message_of(const std::string& m)
{
    if (m == "A3x200")
        return std::vector<std::uint8_t>(200, 0xA3);
    return {m.begin(), m.end()};
}

TEST_P(Keccak, NistExamples)
{
    for (const Example& x : EXAMPLES) {
        const Function& f = named(x.function);
        const auto msg = message_of(x.message);
        const std::size_t len = std::strlen(x.digest) / 2;
        EXPECT_EQ(ours(f, ops(f), msg.data(), msg.size(), len), x.digest)
            << f.name << " of \"" << x.message << "\", " << len << " bytes";
    }
}

// The permutation alone, on the zero state and on the result, against
// the portable form: what SHAKE's squeeze runs between output blocks.
TEST_P(Keccak, PermutationMatchesThePortableForm)
{
    std::uint64_t a[keccak::LANES] = {}, b[keccak::LANES] = {};
    for (int turn = 0; turn < 3; ++turn) {
        keccak::KECCAK_VARIANTS[GetParam()].permute(a);
        keccak::permute_portable(b);
        for (std::size_t i = 0; i < keccak::LANES; ++i)
            ASSERT_EQ(a[i], b[i]) << "lane " << i << " after " << turn + 1 << " permutations";
    }
}

TEST_P(Keccak, EveryLengthTo1100AgainstTheReference)
{
    const auto buf = ref::pattern(1100 + 8, 202);
    for (const Function& f : FUNCTIONS)
        for (std::size_t len : lengths_of(f))
            for (std::size_t n = 0; n <= 1100; ++n) {
                // From an odd offset for half the lengths: no alignment is assumed.
                const auto* p = buf.data() + (n % 2) * 3;
                ASSERT_EQ(ours(f, ops(f), p, n, len), theirs(f, p, n, len))
                    << f.name << ", message of " << n << " bytes, " << len << " bytes out";
            }
}

TEST_P(Keccak, RandomLengthsPastOneMiB)
{
    const auto buf = ref::pattern((1u << 20) + 70000, 203);
    std::mt19937_64 rng(20261224);
    std::uniform_int_distribution<std::size_t> extra(1, 70000);
    for (const Function& f : FUNCTIONS)
        for (int i = 0; i < 3; ++i) {
            const std::size_t n = (1u << 20) + extra(rng);
            const std::size_t len = f.xof ? 300 : f.output;
            ASSERT_EQ(ours(f, ops(f), buf.data(), n, len), theirs(f, buf.data(), n, len))
                << f.name << ", message of " << n << " bytes";
        }
}

// Pieces of random sizes, empty ones and ones that end on a block's edge
// among them, give the one-shot digest.
TEST_P(Keccak, PiecesGiveTheOneShotDigest)
{
    const auto buf = ref::pattern(5000, 204);
    std::mt19937_64 rng(20261225);
    for (const Function& f : FUNCTIONS) {
        std::uniform_int_distribution<std::size_t> piece(0, 2 * f.rate + 1);
        for (std::size_t n : {std::size_t{0}, std::size_t{1}, f.rate - 1, f.rate, f.rate + 1, 3 * f.rate,
                              std::size_t{4999}}) {
            for (int round = 0; round < 20; ++round) {
                std::vector<std::size_t> cuts;
                for (std::size_t at = 0;;) {
                    // Every fourth piece ends where a block does.
                    at = round % 4 == 0 ? (at / f.rate + 1) * f.rate : at + piece(rng);
                    if (at > n)
                        break;
                    cuts.push_back(at);
                }
                const std::size_t len = f.xof ? 200 : f.output;
                std::vector<std::uint8_t> d(len);
                f.pieces(ops(f), buf.data(), n, cuts, d.data(), len);
                ASSERT_EQ(ref::hex_text(d.data(), len), ours(f, ops(f), buf.data(), n, len))
                    << f.name << ", " << n << " bytes in " << cuts.size() + 1 << " pieces";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, Keccak, ::testing::Range(std::size_t{0}, keccak::NVARIANTS),
                         [](const ::testing::TestParamInfo<std::size_t>& i) {
                             return std::string(keccak::KECCAK_VARIANTS[i.param].name);
                         });

// Dispatch: the first form this CPU runs, for every rate, and the digests
// through it (the functions the table will call) are the reference's.
TEST(KeccakDispatch, ChoosesTheFirstFormThisCpuRuns)
{
    std::size_t first = 0;
    while (!qav::cpu::has(keccak::KECCAK_VARIANTS[first].needs))
        ++first;
    EXPECT_EQ(keccak::chosen.get(), &keccak::KECCAK_VARIANTS[first]) << "chose " << keccak::chosen->name;
    EXPECT_EQ(keccak::chosen->permute, keccak::KECCAK_VARIANTS[first].permute);
    EXPECT_STREQ(qav::engine::Keccak<136>::variants.back().name, "keccak_portable");

    const auto buf = ref::pattern(3000, 205);
    for (std::size_t n : {0, 135, 136, 137, 2999}) {
        std::uint8_t d[64];
        qav::sponge_digest<qav::Sha3_224Sponge>(buf.data(), n, d);
        EXPECT_EQ(ref::hex_text(d, 28), theirs(named("SHA3-224"), buf.data(), n, 28)) << n;
        qav::sponge_digest<qav::Sha3_256Sponge>(buf.data(), n, d);
        EXPECT_EQ(ref::hex_text(d, 32), theirs(named("SHA3-256"), buf.data(), n, 32)) << n;
        qav::sponge_digest<qav::Sha3_384Sponge>(buf.data(), n, d);
        EXPECT_EQ(ref::hex_text(d, 48), theirs(named("SHA3-384"), buf.data(), n, 48)) << n;
        qav::sponge_digest<qav::Sha3_512Sponge>(buf.data(), n, d);
        EXPECT_EQ(ref::hex_text(d, 64), theirs(named("SHA3-512"), buf.data(), n, 64)) << n;
        qav::sponge_digest<qav::Shake128Sponge>(buf.data(), n, d);
        EXPECT_EQ(ref::hex_text(d, 32), theirs(named("SHAKE128"), buf.data(), n, 32)) << n;
        qav::sponge_digest<qav::Shake256Sponge>(buf.data(), n, d);
        EXPECT_EQ(ref::hex_text(d, 64), theirs(named("SHAKE256"), buf.data(), n, 64)) << n;

        qav::SpongeStream<qav::Shake128Sponge> s;
        s.init();
        s.update(buf.data(), n / 2);
        s.update(buf.data() + n / 2, n - n / 2);
        std::uint8_t x[400];
        s.final(x, sizeof x);
        EXPECT_EQ(ref::hex_text(x, sizeof x), theirs(named("SHAKE128"), buf.data(), n, sizeof x)) << n;
    }
}

}  // namespace
