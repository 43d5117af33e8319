// XXH32, XXH64, XXH3 and XXH128 against libxxhash (its one-shot calls,
// seed 0): every length to 1100 bytes and lengths past 1 MiB, whole,
// through QAVDigest, in pieces of every size that meets XXH3's paths and
// blocks, through contexts at those boundaries, and in files and batches,
// under every XXH3 variant this CPU runs.
#include "fakehost.h"
#include "reference.h"

#include "digest/qavbatch.h"
#include "digest/qavcontext.h"
#include "digest/qavfile.h"
#include "digest/qavvariants.h"
#include "digest/qavxxh.h"
#include "engine/qavxxh.h"
#include "rexx/qaventry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

const char* const NAMES[] = {"XXH32", "XXH64", "XXH3", "XXH128"};

const qav::Algorithm& algo(const std::string& name)
{
    const qav::Algorithm* a = qav::find_algorithm(name.data(), name.size());
    EXPECT_NE(a, nullptr) << name;
    return *a;
}

std::string hex(const std::uint8_t* p, std::size_t n) { return ref::hex_text(p, n); }

// Lengths past 1 MiB: a block either side, a stripe either side.
const std::size_t MIB = std::size_t{1} << 20;
const std::size_t LONG[] = {MIB - 1, MIB, MIB + 1, MIB + 63, MIB + 64, MIB + 65, MIB + 1023, MIB + 1024, MIB + 1025,
                            3 * MIB + 241};

const std::vector<std::uint8_t>& input()
{
    static const auto m = ref::pattern(3 * MIB + 241, 36);
    return m;
}

// Every length to 1100, then the long ones.
std::vector<std::size_t> lengths()
{
    std::vector<std::size_t> out;
    for (std::size_t n = 0; n <= 1100; ++n)
        out.push_back(n);
    out.insert(out.end(), std::begin(LONG), std::end(LONG));
    return out;
}

// The reference of each algorithm and length, made once.
const std::string& want(const std::string& name, std::size_t n)
{
    static std::map<std::pair<std::string, std::size_t>, std::string> cache;
    auto [it, fresh] = cache.try_emplace({name, n});
    if (fresh)
        it->second = ref::xxh_ref(name, input().data(), n);
    return it->second;
}

// check() under each XXH3 variant this CPU runs (XXH32 and XXH64 have one
// form), the load's choice put back after.
template <class Check>
void for_each_xxh3_variant(Check check)
{
    for (const auto& v : qav::engine::Xxh3::variants) {
        if (!qav::cpu::has(v.needs)) {
            std::cout << "[   SKIP   ] " << v.name << ": this CPU lacks it\n";
            continue;
        }
        SCOPED_TRACE(v.name);
        ASSERT_TRUE(qav::variants::select(v.name));
        check();
        qav::variants::choose_all();
        if (::testing::Test::HasFailure())
            return;
    }
}

#if defined(QAV_LIBXXHASH)
TEST(Xxh, TheReferenceIsLibxxhashAndItsCanonicalForm)
{
    // The canonical forms of the sanity values xxhsum prints for "abc".
    const auto* abc = reinterpret_cast<const std::uint8_t*>("abc");
    EXPECT_EQ(ref::xxh_ref("XXH32", abc, 3), "32d153ff");
    EXPECT_EQ(ref::xxh_ref("XXH64", abc, 3), "44bc2cf5ad770999");
    EXPECT_EQ(ref::xxh_ref("XXH3", abc, 3), "78af5f94892f3950");
    EXPECT_EQ(ref::xxh_ref("XXH128", abc, 3), "06b05ab6733a618578af5f94892f3950");
}
#endif

// Whole, as text, and through QAVDigest.
TEST(Xxh, EveryLengthWholeAndThroughQavDigest)
{
    const auto& m = input();
    for_each_xxh3_variant([&] {
        for (const char* name : NAMES) {
            const qav::Algorithm& a = algo(name);
            for (std::size_t n : lengths()) {
                std::uint8_t d[16];
                a.digest(m.data(), n, a.digest_size, d);
                ASSERT_EQ(hex(d, a.digest_size), want(name, n)) << name << ", " << n << " bytes";
                std::string text(a.text_size, '\0');
                a.digest_text(m.data(), n, text.data());
                ASSERT_EQ(text, want(name, n)) << name << " as text, " << n << " bytes";
                if (n > 2000 && n != LONG[0])
                    continue;
                const std::string s(reinterpret_cast<const char*>(m.data()), n);
                fakehost::Result r(64);
                std::vector<fakehost::Arg> args = {fakehost::arg(s), fakehost::arg(name)};
                ASSERT_EQ(QAVDigest("QAVDigest", 2, args.data(), "S", &r.rx), 0u);
                ASSERT_EQ(r.value(), want(name, n)) << "QAVDigest, " << name << ", " << n << " bytes";
            }
        }
    });
}

// Every length to 1100 in pieces of each size: each piece meets the
// buffered block at another place.
TEST(Xxh, EveryLengthInPiecesOfEverySize)
{
    const auto& m = input();
    const std::size_t pieces[] = {1, 3, 15, 16, 17, 31, 32, 33, 63, 64, 65, 239, 240, 241, 1023, 1024, 1025};
    for_each_xxh3_variant([&] {
        for (const char* name : NAMES) {
            const qav::Algorithm& a = algo(name);
            for (std::size_t piece : pieces)
                for (std::size_t n : lengths()) {
                    if (n > 1100 && piece < 63)
                        continue;  // the long ones in the larger pieces
                    qav::Stream s;
                    a.init(s, a.digest_size);
                    for (std::size_t at = 0; at < n; at += piece)
                        a.update(s, m.data() + at, std::min(piece, n - at));
                    std::uint8_t d[16];
                    a.final(s, d);
                    ASSERT_EQ(hex(d, a.digest_size), want(name, n))
                        << name << ", " << n << " bytes in pieces of " << piece;
                }
        }
    });
}

// Where a stream changes shape: XXH32's and XXH64's stripes, XXH3's short
// paths (16, 128, 240), its stripes and blocks, a byte either side.
const std::size_t CUTS[] = {0,   1,   3,   4,   8,   9,   15,  16,   17,   31,   32,   33,   63,   64,  65,
                            127, 128, 129, 239, 240, 241, 960, 1023, 1024, 1025, 1087, 1088, 1089, 2047, 2048,
                            2049, 3072, 3073};

std::string context_of(const qav::Algorithm& a, const qav::Progress& p)
{
    std::string c(qav::CONTEXT_MAX, '\0');
    c.resize(qav::encode_context(a, p, c.data()));
    return c;
}

// Two pieces, the stream through a context after each: every state at
// those boundaries comes back the same and ends in the reference.
TEST(Xxh, ContextsAtEveryBoundaryRoundTrip)
{
    const auto& m = input();
    for_each_xxh3_variant([&] {
        for (const char* name : NAMES) {
            const qav::Algorithm& a = algo(name);
            for (std::size_t first : CUTS)
                for (std::size_t second : CUTS) {
                    qav::Progress p{};
                    a.init(p.stream, a.digest_size);
                    a.update(p.stream, m.data(), first);
                    for (int round = 0; round < 2; ++round) {
                        const std::string c = context_of(a, p);
                        qav::Progress q{};
                        ASSERT_EQ(qav::decode_context(c.data(), c.size(), q), &a)
                            << name << ": its own context refused after " << first << " + " << second;
                        ASSERT_EQ(context_of(a, q), c) << name << ": another state after " << first << " + " << second;
                        p = q;
                        if (round == 0)
                            a.update(p.stream, m.data() + first, second);
                    }
                    std::uint8_t d[16];
                    a.final(p.stream, d);
                    ASSERT_EQ(hex(d, a.digest_size), want(name, first + second))
                        << name << ", " << first << " + " << second << " through contexts";
                }
        }
    });
}

// The layouts' bounds, through the stream codec: the held bytes must be
// as many as the count says, the 64 bytes before XXH3's held block there
// once a block is taken, and the lanes or accumulators their initial
// values until the first whole stripe or block.
TEST(Xxh, TheCodecRefusesStatesNoStreamReaches)
{
    const std::string text(3000, 'x');
    const auto* m = reinterpret_cast<const std::uint8_t*>(text.data());
    struct Case {
        const char* name;
        std::size_t n;
        int change;  // 0: the count less one; 1: the first lane or accumulator flipped; 2: the count plus one
        bool refused;
    };
    const Case cases[] = {
        {"XXH32", 5, 0, true},     {"XXH32", 5, 2, false},   {"XXH32", 15, 1, true},   {"XXH32", 16, 1, false},
        {"XXH64", 31, 1, true},    {"XXH64", 32, 1, false},  {"XXH64", 33, 0, true},   {"XXH3", 5, 0, true},
        {"XXH3", 240, 1, true},    {"XXH3", 1024, 1, true},  {"XXH3", 1025, 1, false}, {"XXH3", 1025, 0, true},
        {"XXH128", 1024, 2, true}, {"XXH128", 2048, 2, true}, {"XXH128", 2049, 0, false}, {"XXH128", 241, 2, false},
    };
    for (const Case& c : cases) {
        const qav::Algorithm& a = algo(c.name);
        qav::Stream s;
        a.init(s, a.digest_size);
        a.update(s, m, c.n);
        std::vector<std::uint8_t> bytes(a.codec->size);
        a.codec->encode(s, bytes.data());
        qav::Stream back;
        ASSERT_TRUE(a.codec->decode(bytes.data(), back)) << c.name << " after " << c.n;
        std::uint64_t total = qav::load_le64(bytes.data());
        if (c.change == 1)
            bytes[8] ^= 1;
        else
            total = c.change == 0 ? total - 1 : total + 1;
        if (c.change != 1)
            qav::store_le64(bytes.data(), total);
        EXPECT_EQ(!a.codec->decode(bytes.data(), back), c.refused)
            << c.name << " after " << c.n << ", change " << c.change << ": " << hex(bytes.data(), 80);
    }
}

#if !defined(_WIN32)
class Paths final : public qav::BatchCaller {
public:
    Paths(const std::vector<std::string>& paths, std::size_t size) : paths_(paths), size_(size), got(paths.size()) {}
    int name(std::size_t i, char* path, std::size_t size) noexcept override
    {
        std::snprintf(path, size, "%s", paths_[i].c_str());
        return 0;
    }
    bool result(std::size_t i, int err, const std::uint8_t* digest) noexcept override
    {
        got[i] = err != 0 ? "error " + std::to_string(err) : hex(digest, size_);
        return true;
    }

private:
    const std::vector<std::string>& paths_;
    std::size_t size_;

public:
    std::vector<std::string> got;
};

// Files at the boundaries and past 1 MiB, alone and in a batch, on one
// thread and on several.
TEST(Xxh, FilesAndBatchesAtTheBoundaries)
{
    char dir[] = "/tmp/qavxxh.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const auto& m = input();
    std::vector<std::size_t> sizes(std::begin(CUTS), std::end(CUTS));
    sizes.insert(sizes.end(), std::begin(LONG), std::end(LONG));
    std::vector<std::string> paths;
    for (std::size_t n : sizes) {
        paths.push_back(std::string(dir) + "/" + std::to_string(n));
        FILE* f = std::fopen(paths.back().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(m.data(), 1, n, f), n);
        std::fclose(f);
    }
    for_each_xxh3_variant([&] {
        for (const char* name : NAMES) {
            const qav::Algorithm& a = algo(name);
            for (unsigned threads : {1u, 3u}) {
                std::uint8_t d[16];
                ASSERT_EQ(qav::digest_file(a, paths.back().c_str(), d, 0, threads), 0);
                EXPECT_EQ(hex(d, a.digest_size), want(name, sizes.back())) << name << " alone, " << threads;
                Paths batch(paths, a.digest_size);
                std::size_t done = 0;
                EXPECT_EQ(qav::digest_batch(a, 0, paths.size(), batch, threads, done), 0u);
                EXPECT_EQ(done, paths.size());
                for (std::size_t k = 0; k < paths.size(); ++k)
                    EXPECT_EQ(batch.got[k], want(name, sizes[k]))
                        << name << ", a file of " << sizes[k] << " bytes in a batch, " << threads << " threads";
            }
        }
    });
    for (const auto& p : paths)
        std::remove(p.c_str());
    rmdir(dir);
}
#endif

// The names: XXH3-64 and XXH3-128 are names of their own, not a length
// asked of XXH3; no xxHash takes a length.
TEST(Xxh, NamesAndNoLengths)
{
    struct Case {
        const char* name;
        const char* is;  // the row's own name, or null for none
    };
    const Case cases[] = {{"XXH32", "XXH32"},   {"xxh64", "XXH64"},   {"XXH3", "XXH3"},   {"xxh3-64", "XXH3"},
                          {"XXH128", "XXH128"}, {"Xxh3-128", "XXH128"}, {"XXH3-256", nullptr}, {"XXH3-32", nullptr},
                          {"XXH128-64", nullptr}, {"XXH32-32", nullptr}, {"XXH3_64", nullptr}, {"XXH", nullptr}};
    for (const Case& c : cases) {
        std::size_t bytes = 0;
        const qav::Algorithm* a = qav::find_algorithm(c.name, std::strlen(c.name), bytes);
        if (c.is == nullptr) {
            EXPECT_EQ(a, nullptr) << c.name;
        } else {
            ASSERT_NE(a, nullptr) << c.name;
            EXPECT_STREQ(a->names.name, c.is) << c.name;
            EXPECT_EQ(bytes, a->digest_size) << c.name;
            EXPECT_FALSE(a->hmac) << c.name;
        }
    }
}

}  // namespace
