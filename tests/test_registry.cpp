// The registry of CPU variants (digest/qavvariants.h): the choice each
// list makes at load, a test's own choice by name or with features
// switched off, and every variant of every list through the paths a call
// takes (whole strings, pieces, contexts, files, batches), against the
// reference.
#include "digest/qavbatch.h"
#include "digest/qavcontext.h"
#include "digest/qavfile.h"
#include "digest/qavvariants.h"
#include "reference.h"
#include "variants.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using qav::variants::List;

// What a list should dispatch to on a CPU with these features: its first
// variant they run, or none (its size).
std::size_t expected(const List& l, std::uint32_t features)
{
    for (std::size_t i = 0; i < l.size(); ++i)
        if ((l.needs(i) & features) == l.needs(i))
            return i;
    return l.size();
}

std::string current_name(const List& l)
{
    const std::size_t i = l.current();
    return i < l.size() ? l.name(i) : "none";
}

TEST(Registry, EachListDispatchesToTheFirstVariantThatRuns)
{
    std::set<std::string> names;
    for (const List& l : qav::variants::lists()) {
        const std::size_t want = expected(l, qav::cpu::features());
        EXPECT_EQ(l.current(), want) << l.engine << " runs " << current_name(l) << ", expected "
                                     << (want < l.size() ? l.name(want) : "none");
        // A name picks one variant of one list.
        for (std::size_t i = 0; i < l.size(); ++i)
            EXPECT_TRUE(names.insert(l.name(i)).second) << l.name(i) << " twice";
    }
}

TEST(Registry, FeaturesSwitchedOffFallToTheNextAndComeBack)
{
    const std::uint32_t all = qav::cpu::features();
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        if (!(all & bit))
            continue;
        qav::variants::choose_all(bit);
        for (const List& l : qav::variants::lists())
            EXPECT_EQ(l.current(), expected(l, all & ~bit)) << l.engine << " without feature " << bit;
    }
    qav::variants::choose_all(~0u);
    for (const List& l : qav::variants::lists())
        EXPECT_EQ(l.current(), expected(l, 0)) << l.engine << " with no features";
    qav::variants::choose_all();
    for (const List& l : qav::variants::lists())
        EXPECT_EQ(l.current(), expected(l, all)) << l.engine << " after all came back";
}

TEST(Registry, SelectTakesOneVariantByNameAndNothingElse)
{
    EXPECT_FALSE(qav::variants::select("no_such_variant"));
    EXPECT_FALSE(qav::variants::select(""));
    for (const List& l : qav::variants::lists()) {
        for (std::size_t i = 0; i < l.size(); ++i) {
            const bool runs = qav::cpu::has(l.needs(i));
            EXPECT_EQ(qav::variants::select(l.name(i)), runs) << l.name(i);
            EXPECT_EQ(l.current(), runs ? i : expected(l, qav::cpu::features())) << l.name(i);
            // The other lists keep their own choice.
            for (const List& other : qav::variants::lists()) {
                if (&other != &l) {
                    EXPECT_EQ(other.current(), expected(other, qav::cpu::features())) << other.engine;
                }
            }
            qav::variants::choose_all();
        }
    }
}

// Lengths at every block size's edges (64, 128, the Keccak rates, BLAKE3's
// 1 KiB chunks) and one past several chunks and lane pieces.
constexpr std::size_t LENGTHS[] = {0,   1,   3,   31,   32,   55,   56,   63,   64,    65,    71,    72,   73,
                                   103, 104, 105, 111,  112,  127,  128,  129,  135,   136,   137,   143,  144,
                                   145, 167, 168, 169,  255,  256,  257,  1023, 1024,  1025,  2049,  4096, 8191,
                                   65536, 65537, 200003};

std::string hex(const std::uint8_t* p, std::size_t n) { return ref::hex_text(p, n); }

// One input for every variant, and its reference digests, each made once:
// some references are other programs (b3sum, cksum).
const std::vector<std::uint8_t>& input()
{
    static const auto in = ref::pattern(200003, 11);
    return in;
}

struct Reference {
    std::string text, raw;  // the package's text form; the bytes in hex
};

const Reference& reference(const std::string& name, std::size_t n)
{
    static std::map<std::pair<std::string, std::size_t>, Reference> cache;
    auto [it, fresh] = cache.try_emplace({name, n});
    if (fresh) {
        it->second.text = ref::by_name(name, input().data(), n);
        const auto raw = ref::raw_of_text(name, it->second.text);
        it->second.raw = hex(raw.data(), raw.size());
    }
    return it->second;
}

// Whole strings, as text too, and pieces through a context.
void strings_agree()
{
    const auto& in = input();
    for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a) {
        const std::string name = a->names.name;
        const std::size_t d = a->digest_size;
        for (std::size_t n : LENGTHS) {
            SCOPED_TRACE(name + ", " + std::to_string(n) + " bytes");
            const Reference& want = reference(name, n);
            ASSERT_EQ(want.raw.size(), 2 * d);
            // Whole, and as text.
            std::uint8_t out[qav::MAX_DIGEST];
            a->digest(in.data(), n, d, out);
            EXPECT_EQ(hex(out, d), want.raw);
            std::string text(a->text_size, '\0');
            a->digest_text(in.data(), n, text.data());
            if (qav::counted(a->form))  // a counted text is blank-filled to the row's size
                text.erase(text.find_last_not_of(' ') + 1);
            EXPECT_EQ(text, want.text);
            // In pieces of 1, 7 and 300 bytes, then the rest, the stream
            // going into a context and coming back after the second.
            qav::Progress p;
            a->init(p.stream, d);
            std::size_t at = 0;
            int piece = 0;
            for (std::size_t len : {std::size_t{1}, std::size_t{7}, std::size_t{300}, n}) {
                const std::size_t k = std::min(len, n - at);
                a->update(p.stream, in.data() + at, k);
                at += k;
                if (++piece == 2) {
                    std::vector<char> ctx(qav::context_size(*a));
                    const std::size_t m = qav::encode_context(*a, p, ctx.data());
                    qav::Progress back;
                    ASSERT_EQ(qav::decode_context(ctx.data(), m, back), a);
                    p = back;
                }
            }
            a->final(p.stream, out);
            EXPECT_EQ(hex(out, d), want.raw) << "in pieces";
        }
    }
}

#if !defined(_WIN32)
// Files, alone and in a batch, on one thread and on several.
class Files final : public qav::BatchCaller {
public:
    explicit Files(const std::vector<std::string>& paths) : paths_(paths), got(paths.size()) {}
    int name(std::size_t i, char* path, std::size_t size) noexcept override
    {
        std::snprintf(path, size, "%s", paths_[i].c_str());
        return 0;
    }
    bool result(std::size_t i, int err, const std::uint8_t* digest) noexcept override
    {
        got[i] = err != 0 ? "error " + std::to_string(err) : hex(digest, size);
        return true;
    }
    std::size_t size = 0;

private:
    const std::vector<std::string>& paths_;

public:
    std::vector<std::string> got;
};

void files_agree()
{
    char dir[] = "/tmp/qavregistry.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const auto& in = input();
    const std::size_t lengths[] = {0, 1, 64, 65, 1000, 1024, 4097, 65536, 70000, 200003, 3, 129, 8191, 17, 55, 56, 100000};
    std::vector<std::string> paths;
    for (std::size_t k = 0; k < std::size(lengths); ++k) {
        paths.push_back(std::string(dir) + "/" + std::to_string(k));
        FILE* f = std::fopen(paths.back().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(in.data(), 1, lengths[k], f), lengths[k]);
        std::fclose(f);
    }
    for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a) {
        const std::string name = a->names.name;
        SCOPED_TRACE(name);
        std::vector<std::string> want;
        for (std::size_t n : lengths)
            want.push_back(reference(name, n).raw);
        std::uint8_t out[qav::MAX_DIGEST];
        for (unsigned threads : {1u, 3u}) {
            const std::size_t last = std::size(lengths) - 1;
            ASSERT_EQ(qav::digest_file(*a, paths[last].c_str(), out, 0, threads), 0);
            EXPECT_EQ(hex(out, a->digest_size), want[last]) << "alone, " << threads << " threads";
            Files files(paths);
            files.size = a->digest_size;
            std::size_t done = 0;
            EXPECT_EQ(qav::digest_batch(*a, 0, paths.size(), files, threads, done), 0u);
            EXPECT_EQ(done, paths.size());
            for (std::size_t k = 0; k < paths.size(); ++k)
                EXPECT_EQ(files.got[k], want[k]) << "file of " << lengths[k] << " bytes in a batch, " << threads
                                                 << " threads";
        }
    }
    for (const auto& p : paths)
        std::remove(p.c_str());
    rmdir(dir);
}
#endif

// Every variant of every list in one process, so that each reference is
// made once.
TEST(Registry, EveryVariantAgreesWithTheReferenceThroughEveryPath)
{
    ref::for_every_variant([] {
        strings_agree();
#if !defined(_WIN32)
        files_agree();
#endif
    });
}

}  // namespace
