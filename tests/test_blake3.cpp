// BLAKE3 over every hash_many variant: the published test vectors
// (tests/vectors/blake3.txt), the seam against the portable form
// (counters past 2^32, partial groups), a sweep against b3sum, and
// streaming in pieces against the one-shot.
#include "digest/qavblake3.h"
#include "digest/qavvariants.h"
#include "engine/qavblake3.h"
#include "reference.h"
#include "vectorfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qav::engine::blake3 {
inline void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }
}  // namespace qav::engine::blake3

namespace {

namespace eb = qav::engine::blake3;
using qav::engine::Blake3;

std::string hex(const std::uint8_t* p, std::size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& c : v)
        c = static_cast<std::uint8_t>(rng());
    return v;
}

// The test vectors' key and context.
const std::uint8_t* kKey = reinterpret_cast<const std::uint8_t*>("whats the Elvish word for friend");
const char kContext[] = "BLAKE3 2019-12-27 16:29:52 test vectors context";

// Runs the tree on one variant, then restores dispatch.
class Blake3Variant : public ::testing::TestWithParam<eb::Variant> {
protected:
    void SetUp() override
    {
        if (!qav::cpu::has(GetParam().needs)) {
            if (ref::required(GetParam().name))
                FAIL() << GetParam().name << ": required by QAV_REQUIRE_VARIANTS, and this CPU lacks it";
            GTEST_SKIP() << GetParam().name << ": this CPU lacks it";
        }
        ASSERT_TRUE(qav::variants::select(GetParam().name));
    }
    void TearDown() override { qav::variants::choose_all(); }
};

std::string variant_name(const ::testing::TestParamInfo<eb::Variant>& info) { return info.param.name; }

// BLAKE3's published vectors, from tests/vectors/blake3.txt: each mode
// (hash, keyed_hash, derive_key) straight through the tree, as the
// generic test of the table cannot reach derive_key.
TEST_P(Blake3Variant, PublishedVectors)
{
    const vectors::File f = vectors::file_of(vectors::all(), "BLAKE3");
    std::size_t modes[3] = {0, 0, 0};
    for (const vectors::Vector& v : f.vectors) {
        const auto* in = reinterpret_cast<const std::uint8_t*>(v.input.data());
        const std::size_t length = v.bytes != 0 ? v.bytes : 32;
        if (v.expect_text)
            continue;  // the default text of the row: test_vector_files.cpp
        const std::string at = f.path + ":" + std::to_string(v.line);
        std::vector<std::uint8_t> out(length);
        if (v.context) {
            qav::blake3::derive_key(v.context->data(), v.context->size(), in, v.input.size(), out.data(), length);
            ++modes[2];
        } else if (v.key) {
            ASSERT_EQ(v.key->size(), 32u) << at;
            qav::blake3::keyed_hash(reinterpret_cast<const std::uint8_t*>(v.key->data()), in, v.input.size(),
                                    out.data(), length);
            ++modes[1];
        } else {
            qav::blake3::hash(in, v.input.size(), out.data(), length);
            // The default length is the first 32 bytes of the same output.
            std::uint8_t d[32];
            qav::blake3::hash(in, v.input.size(), d);
            EXPECT_EQ(hex(d, 32), v.expected.substr(0, 64)) << at << ", default length";
            ++modes[0];
        }
        EXPECT_EQ(hex(out.data(), length), v.expected) << at;
    }
    // Every mode has its vectors.
    for (std::size_t n : modes)
        EXPECT_GT(n, 0u);
}

// The seam itself against the portable form: every count of inputs up to
// three groups of the widest (so every partial group), chunks and parents,
// counters stepping across 2^32 (the high word's carry) or held, odd
// flags.
TEST_P(Blake3Variant, HashManyEqualsPortable)
{
    const auto in = random_bytes(50 * eb::CHUNK, 5);
    const std::uint32_t key[8] = {1, 2, 3, 4, 0xDEADBEEF, 6, 7, 0x80000000};
    struct Shape {
        std::size_t blocks;
        std::uint64_t counter;
        bool increment;
        std::uint8_t flags, start, end;
    };
    const Shape shapes[] = {
        {16, 0, true, 0, eb::CHUNK_START, eb::CHUNK_END},
        {16, (1ull << 32) - 5, true, eb::KEYED_HASH, eb::CHUNK_START, eb::CHUNK_END},
        {16, 0x123456789ull, true, eb::DERIVE_KEY_MATERIAL, eb::CHUNK_START, eb::CHUNK_END},
        {1, 0, false, eb::PARENT, 0, 0},
        {1, 0xFFFFFFFFull, true, eb::PARENT | eb::KEYED_HASH, 0, 0},
        {3, 7, false, 0x40, 1, 2},
        {2, 9, true, 0, 3, 0},
    };
    for (const Shape& s : shapes) {
        for (std::size_t n = 0; n <= 48 && n * s.blocks * eb::BLOCK <= in.size(); ++n) {
            std::vector<std::uint8_t> ours(32 * n + 32, 0xA5), theirs(32 * n + 32, 0xA5);
            GetParam().hash_many(in.data() + 1, n, s.blocks, key, s.counter, s.increment, s.flags, s.start, s.end,
                                 ours.data());
            eb::hash_many_portable(in.data() + 1, n, s.blocks, key, s.counter, s.increment, s.flags, s.start,
                                   s.end, theirs.data());
            // Also nothing written past the n values.
            ASSERT_EQ(hex(ours.data(), ours.size()), hex(theirs.data(), theirs.size()))
                << n << " inputs of " << s.blocks << " blocks, counter " << s.counter;
        }
    }
}

// Streaming in random pieces, some of whole chunks, some of single bytes,
// equals the one-shot; a final in between leaves the state as it was.
TEST_P(Blake3Variant, PiecesEqualOneShot)
{
    std::mt19937_64 rng(77);
    const auto in = random_bytes(600 * 1024 + 37, 9);
    for (int round = 0; round < 24; ++round) {
        const std::size_t n = round < 4 ? std::size_t{1024} * (round + 1) : rng() % in.size();
        std::uint8_t want[32], got[32], mid[32], mid_want[32];
        qav::blake3::hash(in.data(), n, want);
        qav::blake3::State s;
        qav::blake3::init(s);
        std::size_t at = 0, mid_at = n / 3;
        bool mid_done = false;
        while (at < n) {
            std::size_t piece;
            switch (rng() % 4) {
            case 0: piece = 1; break;
            case 1: piece = 1024 * (1 + rng() % 70); break;
            case 2: piece = rng() % 3000; break;
            default: piece = rng() % 200000; break;
            }
            piece = std::min(piece, n - at);
            if (!mid_done && at + piece > mid_at) {
                piece = mid_at - at;
                mid_done = true;
                qav::blake3::update(s, in.data() + at, piece);
                at += piece;
                qav::blake3::final(s, mid, sizeof mid);
                qav::blake3::hash(in.data(), at, mid_want);
                ASSERT_EQ(hex(mid, 32), hex(mid_want, 32)) << "final after " << at << " bytes";
                continue;
            }
            qav::blake3::update(s, in.data() + at, piece);
            at += piece;
        }
        qav::blake3::final(s, got, sizeof got);
        ASSERT_EQ(hex(got, 32), hex(want, 32)) << "length " << n;
    }
}

// The output stream read from any offset, for any length, is the same
// stream: offsets across its 64-byte blocks.
TEST(Blake3, OutputReadsFromAnyOffset)
{
    const auto in = random_bytes(5000, 3);
    qav::blake3::State s;
    qav::blake3::init(s);
    qav::blake3::update(s, in.data(), in.size());
    const qav::blake3::Output root = qav::blake3::root(s);
    std::uint8_t all[1000];
    qav::blake3::read_output(root, 0, all, sizeof all);
    for (std::size_t off : {0u, 1u, 31u, 63u, 64u, 65u, 127u, 128u, 500u})
        for (std::size_t len : {0u, 1u, 32u, 63u, 64u, 65u, 200u}) {
            if (off + len > sizeof all)
                continue;
            std::uint8_t part[200];
            qav::blake3::read_output(root, off, part, len);
            EXPECT_EQ(hex(part, len), hex(all + off, len)) << "offset " << off << ", length " << len;
        }
}

#if !defined(_WIN32)
// b3sum over files in a temporary directory, one call for many; empty
// when there is no b3sum.
class B3sum {
public:
    B3sum()
    {
        char tmpl[] = "/tmp/qav_b3sum_XXXXXX";
        if (mkdtemp(tmpl) != nullptr)
            dir_ = tmpl;
    }
    ~B3sum()
    {
        for (const auto& f : files_)
            std::remove(f.c_str());
        for (const auto& f : extra_)
            std::remove(f.c_str());
        if (!dir_.empty())
            rmdir(dir_.c_str());
    }
    static bool available() { return std::system("b3sum --version > /dev/null 2>&1") == 0; }
    void add(const std::uint8_t* p, std::size_t n)
    {
        const std::string f = dir_ + "/" + std::to_string(files_.size());
        FILE* fp = std::fopen(f.c_str(), "wb");
        ASSERT_NE(fp, nullptr) << f;
        ASSERT_EQ(std::fwrite(p, 1, n, fp), n);
        std::fclose(fp);
        files_.push_back(f);
    }
    // One digest line per file, in order; `options` before the names.
    std::vector<std::string> run(const std::string& options, const std::string& stdin_file = "")
    {
        std::string cmd = "cd " + dir_ + " && b3sum --no-names " + options;
        for (std::size_t i = 0; i < files_.size(); ++i)
            cmd += " " + std::to_string(i);
        if (!stdin_file.empty())
            cmd += " < " + stdin_file;
        std::vector<std::string> out;
        FILE* p = popen(cmd.c_str(), "r");
        if (p == nullptr)
            return out;
        char line[4096];
        while (std::fgets(line, sizeof line, p) != nullptr) {
            std::string l(line);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
                l.pop_back();
            out.push_back(l);
        }
        pclose(p);
        return out;
    }
    std::string key_file()
    {
        const std::string f = dir_ + "/key";
        FILE* fp = std::fopen(f.c_str(), "wb");
        std::fwrite(kKey, 1, 32, fp);
        std::fclose(fp);
        extra_.push_back(f);
        return f;
    }

private:
    std::string dir_;
    std::vector<std::string> files_, extra_;
};

// Every length to 1100 (one chunk and the next's start), in hash and keyed
// mode, with the variant dispatch chose.
TEST(Blake3, EveryLengthTo1100AgainstB3sum)
{
    if (!B3sum::available())
        GTEST_SKIP() << "no b3sum";
    const auto in = random_bytes(1100, 21);
    B3sum b;
    for (std::size_t n = 0; n <= 1100; ++n)
        b.add(in.data(), n);
    const auto plain = b.run("");
    ASSERT_EQ(plain.size(), 1101u);
    for (std::size_t n = 0; n <= 1100; ++n) {
        std::uint8_t out[32];
        qav::blake3::hash(in.data(), n, out);
        ASSERT_EQ(hex(out, 32), plain[n]) << "length " << n;
    }
}

TEST(Blake3, KeyedAndDerivedAgainstB3sum)
{
    if (!B3sum::available())
        GTEST_SKIP() << "no b3sum";
    const auto in = random_bytes(70000, 22);
    const std::size_t lens[] = {0, 1, 64, 65, 1023, 1024, 1025, 2047, 4096, 4097, 33 * 1024 + 5, 70000};
    B3sum b;
    for (std::size_t n : lens)
        b.add(in.data(), n);
    const std::string keyfile = b.key_file();
    const auto keyed = b.run("-l 100 --keyed", keyfile);
    const auto derived = b.run("-l 33 --derive-key 'QAVFUNC test context'");
    ASSERT_EQ(keyed.size(), std::size(lens));
    ASSERT_EQ(derived.size(), std::size(lens));
    for (std::size_t i = 0; i < std::size(lens); ++i) {
        std::uint8_t out[100];
        qav::blake3::keyed_hash(kKey, in.data(), lens[i], out, 100);
        EXPECT_EQ(hex(out, 100), keyed[i]) << "keyed, length " << lens[i];
        const char* ctx = "QAVFUNC test context";
        qav::blake3::derive_key(ctx, std::strlen(ctx), in.data(), lens[i], out, 33);
        EXPECT_EQ(hex(out, 33), derived[i]) << "derive_key, length " << lens[i];
    }
}

// Lengths past 1 MiB, where the subtrees are larger than a batch, on every
// variant; b3sum runs once for all.
TEST(Blake3, LongInputsAgainstB3sumOnEveryVariant)
{
    if (!B3sum::available())
        GTEST_SKIP() << "no b3sum";
    const std::size_t lens[] = {(1u << 20) + 1, (1u << 20) + 1024, 3u * (1u << 20) + 12345, (4u << 20) - 1};
    const auto in = random_bytes(4u << 20, 23);
    B3sum b;
    for (std::size_t n : lens)
        b.add(in.data(), n);
    const auto want = b.run("");
    ASSERT_EQ(want.size(), std::size(lens));
    for (const eb::Variant& v : Blake3::variants) {
        if (!qav::variants::select(v.name))
            continue;
        for (std::size_t i = 0; i < std::size(lens); ++i) {
            std::uint8_t out[32];
            qav::blake3::hash(in.data(), lens[i], out);
            EXPECT_EQ(hex(out, 32), want[i]) << v.name << ", length " << lens[i];
            qav::blake3::hash(in.data(), lens[i], out, 32, 0);
            EXPECT_EQ(hex(out, 32), want[i]) << v.name << ", length " << lens[i] << ", all threads";
        }
    }
    qav::variants::choose_all();
}
#endif

// Threads: the same answer for any number of them, one-shot and streamed,
// on inputs that do and do not end on a whole subtree, in every mode.
TEST(Blake3, AnyNumberOfThreadsGivesOneAnswer)
{
    const auto in = random_bytes((9u << 20) + 5, 31);
    for (std::size_t n : {std::size_t{2} << 20, std::size_t{4} << 20, (std::size_t{8} << 20) + 1024, in.size()}) {
        std::uint8_t one[32], many[32];
        qav::blake3::hash(in.data(), n, one, 32, 1);
        for (unsigned t : {2u, 3u, 7u, 16u, 0u}) {
            qav::blake3::hash(in.data(), n, many, 32, t);
            ASSERT_EQ(hex(many, 32), hex(one, 32)) << t << " threads, length " << n;
        }
        qav::blake3::keyed_hash(kKey, in.data(), n, one, 32, 1);
        qav::blake3::keyed_hash(kKey, in.data(), n, many, 32, 5);
        EXPECT_EQ(hex(many, 32), hex(one, 32)) << "keyed, length " << n;
        qav::blake3::derive_key(kContext, std::strlen(kContext), in.data(), n, one, 32, 1);
        qav::blake3::derive_key(kContext, std::strlen(kContext), in.data(), n, many, 32, 5);
        EXPECT_EQ(hex(many, 32), hex(one, 32)) << "derive_key, length " << n;
    }
    // Streamed: a few bytes first (the counter then is not a subtree's
    // start), then the rest in one piece on four threads.
    std::uint8_t one[32], many[32];
    qav::blake3::hash(in.data(), in.size(), one);
    qav::blake3::State s;
    qav::blake3::init(s);
    qav::blake3::update(s, in.data(), 3 * 1024 + 1, 4);
    qav::blake3::update(s, in.data() + 3 * 1024 + 1, in.size() - 3 * 1024 - 1, 4);
    qav::blake3::final(s, many, 32);
    EXPECT_EQ(hex(many, 32), hex(one, 32)) << "streamed on 4 threads";
}

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Where no thread can start (an address-space limit below a thread's
// stack), the caller does all of it: same answer, no hang. It runs in a
// fresh process of this binary (run by NoThreadCanStartStillHashes), which
// has no thread stacks cached for reuse, so the limit stays there; exit
// status 0 is the same answer, 3 and 4 say the limit could not be made to
// bite.
TEST(Blake3, DISABLED_ChildWithoutThreads)
{
    if (std::getenv("QAV_BLAKE3_CHILD") == nullptr)
        GTEST_SKIP() << "run by NoThreadCanStartStillHashes";
    const auto in = random_bytes(8u << 20, 32);
    std::uint8_t want[32], got[32];
    qav::blake3::hash(in.data(), in.size(), want, 32, 1);
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    if (pages == 0)
        _exit(3);
    // Room for this call, not for an 8 MiB thread stack.
    const rlimit lim{static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (2u << 20),
                     RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &lim) != 0)
        _exit(3);
    pthread_t t;
    if (pthread_create(&t, nullptr, [](void*) -> void* { return nullptr; }, nullptr) == 0)
        _exit(4);
    qav::blake3::hash(in.data(), in.size(), got, 32, 8);
    _exit(std::memcmp(got, want, 32) == 0 ? 0 : 1);
}

TEST(Blake3, NoThreadCanStartStillHashes)
{
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        setenv("QAV_BLAKE3_CHILD", "1", 1);
        execl("/proc/self/exe", "qav_unit", "--gtest_filter=Blake3.DISABLED_ChildWithoutThreads",
              "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child did not exit (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                   << ")";
    const int rc = WEXITSTATUS(status);
    if (rc >= 3)
        GTEST_SKIP() << "could not keep threads from starting here (child's status " << rc << ")";
    EXPECT_EQ(rc, 0) << "the digest without threads differs";
}
#endif

INSTANTIATE_TEST_SUITE_P(All, Blake3Variant, ::testing::ValuesIn(Blake3::variants.begin(), Blake3::variants.end()),
                         variant_name);

}  // namespace
