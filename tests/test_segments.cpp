// Large files of BLAKE3 and the CRCs, read in segments by many threads:
// the CRC shift against straight CRCs, the algorithms' segment joins
// against update, where the reader's threads and segment sizes change,
// and whole files around those sizes and the size the reader splits
// from, on 1, 2, 3 and many threads and on one processor, against b3sum,
// cksum, zlib, ISA-L (CRC-32C) and CRC-64/NVME's bitwise form.
#include "reference.h"

#include "digest/qavmd.h"
#include "digest/qavbatch.h"
#include "digest/qavblake3.h"
#include "digest/qavfile.h"
#include "engine/qavcrc.h"
#include "engine/qavcrc_shift.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <fcntl.h>
#include <random>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace shift = qav::engine::crc_shift;

std::string hex(const std::uint8_t* p, std::size_t n) { return ref::hex_text(p, n); }

template <class Word>
struct Crc {
    const char* name;
    void (*compress)(Word*, const std::uint8_t*, std::size_t) noexcept;
    Word (*shift)(Word, std::uint64_t) noexcept;
};

template <class Word>
Word crc_of(const Crc<Word>& c, Word reg, const std::uint8_t* p, std::size_t n)
{
    c.compress(&reg, p, n);
    return reg;
}

// Moving a register past n zero bytes is what feeding them does, and the
// register of A then B is A's moved past B, XOR B's from zero, wherever
// the cut falls.
template <class Word>
void joins_apart(const Crc<Word>& c)
{
    std::mt19937_64 rng(7);
    const std::vector<std::uint8_t> data = ref::pattern(70000, 3);
    const std::vector<std::uint8_t> zeros(5000, 0);
    for (const std::size_t n : {0, 1, 2, 3, 4, 5, 7, 8, 15, 16, 63, 64, 255, 1000, 4096, 4999}) {
        const Word reg = static_cast<Word>(rng());
        EXPECT_EQ(c.shift(reg, n), crc_of(c, reg, zeros.data(), n)) << c.name << ", " << n << " zero bytes";
    }
    for (int i = 0; i < 300; ++i) {
        const std::size_t n = rng() % data.size(), cut = n == 0 ? 0 : rng() % (n + 1);
        const Word start = i % 2 == 0 ? 0 : static_cast<Word>(rng());
        const Word whole = crc_of(c, start, data.data(), n);
        const Word a = crc_of(c, start, data.data(), cut), b = crc_of(c, Word{0}, data.data() + cut, n - cut);
        ASSERT_EQ(c.shift(a, n - cut) ^ b, whole) << c.name << ": " << n << " bytes cut at " << cut;
    }
    // Lengths past any buffer: two moves are one move of their sum.
    for (const std::uint64_t a : {std::uint64_t{1} << 31, (std::uint64_t{1} << 40) + 12345, ~std::uint64_t{0} >> 4})
        for (const std::uint64_t b : {std::uint64_t{1}, std::uint64_t{999999937}, std::uint64_t{1} << 50}) {
            const Word reg = static_cast<Word>(rng());
            EXPECT_EQ(c.shift(c.shift(reg, a), b), c.shift(reg, a + b)) << c.name << ", " << a << " + " << b;
        }
}

TEST(CrcShift, JoinsCrcsComputedApart)
{
    namespace e = qav::engine;
    for (const Crc<std::uint32_t>& c : {Crc<std::uint32_t>{"CRC", e::cksum::compress_portable, shift::cksum},
                                        Crc<std::uint32_t>{"CRC32B", e::crc32b::compress_portable, shift::crc32b},
                                        Crc<std::uint32_t>{"CRC32C", e::crc32c::compress_portable, shift::crc32c}})
        joins_apart(c);
    joins_apart(Crc<std::uint64_t>{"CRC64NVME", e::crc64nvme::compress_portable, shift::crc64nvme});
}

struct SplitCase {
    const char* name;       // as find_algorithm takes it
    bool keyed;             // BLAKE3's own keyed mode, as QAVHmac starts it
};
// Every row of the table that splits, and BLAKE3 at another length and
// keyed too.
std::vector<SplitCase> split_cases()
{
    std::vector<SplitCase> out;
    for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a)
        if (a->split != nullptr)
            out.push_back({a->names.name, false});
    out.push_back({"BLAKE3-800", false});
    out.push_back({"BLAKE3", true});
    return out;
}
const std::vector<SplitCase> kSplit = split_cases();

const qav::Algorithm& algorithm(const SplitCase& c, std::size_t& bytes)
{
    const qav::Algorithm* a = qav::find_algorithm(c.name, std::strlen(c.name), bytes);
    if (a == nullptr)
        throw std::runtime_error(std::string("no algorithm ") + c.name);
    return *a;
}

const std::uint8_t kKey[32] = {0x9a, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                               16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 0xff};

void begin(const qav::Algorithm& a, const SplitCase& c, std::size_t bytes, qav::Stream& s)
{
    if (c.keyed)
        a.keyed_init(s, kKey, sizeof kKey, bytes);
    else
        a.init(s, bytes);
}

// Segments joined by their results then a tail through update give what
// update gives over the same bytes, for segments of 1 to 64 units, with
// or without a tail, and the keyed and longer BLAKE3 too.
TEST(SplitAlgorithms, SegmentsJoinAsUpdateTakesTheirBytes)
{
    const std::vector<std::uint8_t> data = ref::pattern(64 * 2048 * 5 + 3000, 9);
    for (const SplitCase& c : kSplit) {
        std::size_t bytes = 0;
        const qav::Algorithm& a = algorithm(c, bytes);
        ASSERT_NE(a.split, nullptr) << c.name;
        const qav::Split& sp = *a.split;
        ASSERT_LE(sp.result_size, qav::MAX_SPLIT_RESULT);
        for (const std::size_t units : {1, 2, 8, 64})
            for (const std::size_t count : {1, 2, 3, 5})
                for (const std::size_t tail : {0, 1, 1023, 1024, 1025, 3000}) {
                    const std::size_t seg = units * sp.unit, n = seg * count + tail;
                    ASSERT_LE(n, data.size());
                    qav::Stream whole, joined, begun;
                    begin(a, c, bytes, whole);
                    begin(a, c, bytes, joined);
                    begun = joined;
                    a.update(whole, data.data(), n);
                    for (std::size_t j = 0; j < count; ++j) {
                        std::uint8_t r[qav::MAX_SPLIT_RESULT];
                        sp.part(begun, data.data() + j * seg, seg, j * seg, r);
                        sp.join(joined, r, seg);
                    }
                    a.update(joined, data.data() + seg * count, tail);
                    std::uint8_t want[qav::MAX_OUT], got[qav::MAX_OUT];
                    a.final(whole, want);
                    a.final(joined, got);
                    ASSERT_EQ(hex(got, bytes), hex(want, bytes))
                        << c.name << (c.keyed ? " keyed" : "") << ": " << count << " segments of " << seg
                        << " bytes, then " << tail;
                }
    }
}

class SegmentedFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/qavseg.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string dir;
};

// The reference, in the digest's bytes.
std::string reference(const SplitCase& c, std::size_t bytes, const std::vector<std::uint8_t>& d, std::size_t from,
                      bool counted)
{
    const std::uint8_t* p = d.data() + from;
    const std::size_t n = d.size() - from;
    if (std::string(c.name).rfind("BLAKE3", 0) == 0)
        return ref::blake3_ref(p, n, bytes, c.keyed ? kKey : nullptr);
    const std::vector<std::uint8_t> raw = ref::raw_by_name(c.name, p, n);
    if (!counted)
        return hex(raw.data(), raw.size());
    std::uint8_t count[8];
    for (int i = 0; i < 8; ++i)
        count[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(n) >> (56 - 8 * i));
    return hex(raw.data(), raw.size()) + hex(count, 8);
}

// Where a file's shape changes, and one byte either side: the threads it
// is given (one for each THREAD_BYTES, up to those asked for and
// MAX_THREADS) and its segments' size (the largest power of two from
// MIN_SEGMENT to SEGMENT that gives each thread SEGMENTS_PER_THREAD of
// them). The files of the test after this one are cut at these sizes.
constexpr std::uint64_t kMoreThreads = 3 * qav::THREAD_BYTES;                             // 2 threads, then 3
constexpr std::uint64_t kLongerSegments = qav::SEGMENTS_PER_THREAD * 2 * qav::MIN_SEGMENT;  // one thread's first doubling
constexpr std::uint64_t kLongestSegments = qav::SEGMENTS_PER_THREAD * qav::SEGMENT;         // one thread's last

TEST(SplitShape, ChangesAtEachBoundary)
{
    using qav::MIN_SEGMENT, qav::SEGMENT, qav::SPLIT_FROM, qav::MAX_THREADS;
    static_assert(qav::SPLIT_FROM == qav::THREAD_BYTES && MIN_SEGMENT * 4 == SEGMENT,
                  "the table below is written for these");
    struct Case {
        std::uint64_t size;
        unsigned asked;
        std::size_t segment;
        unsigned threads;
    };
    const Case cases[] = {
        {SPLIT_FROM, 1, MIN_SEGMENT, 1},
        {SPLIT_FROM, 64, MIN_SEGMENT, 1},
        {2 * SPLIT_FROM - 1, 64, MIN_SEGMENT, 1},
        {2 * SPLIT_FROM, 64, MIN_SEGMENT, 2},
        {kMoreThreads - 1, 64, MIN_SEGMENT, 2},
        {kMoreThreads, 64, MIN_SEGMENT, 3},
        {kMoreThreads + 1, 64, MIN_SEGMENT, 3},
        {kMoreThreads, 2, MIN_SEGMENT, 2},
        {kLongerSegments - 1, 1, MIN_SEGMENT, 1},
        {kLongerSegments, 1, 2 * MIN_SEGMENT, 1},
        {kLongerSegments + 1, 1, 2 * MIN_SEGMENT, 1},
        {kLongestSegments - 1, 1, SEGMENT / 2, 1},
        {kLongestSegments, 1, SEGMENT, 1},
        {kLongestSegments + 1, 1, SEGMENT, 1},
        {2 * kLongerSegments - 1, 2, MIN_SEGMENT, 2},
        {2 * kLongerSegments, 2, 2 * MIN_SEGMENT, 2},
        {kLongestSegments, 2, SEGMENT / 2, 2},
        {std::uint64_t{1} << 40, 1, SEGMENT, 1},
        {std::uint64_t{1} << 40, 1000, SEGMENT, MAX_THREADS},
        {std::uint64_t{1} << 28, 255, MIN_SEGMENT, 255},
        {std::uint64_t{1} << 30, 255, SEGMENT / 2, 255},
        {std::uint64_t{100} << 20, 255, MIN_SEGMENT, 100},
    };
    for (const Case& c : cases) {
        const qav::SplitShape got = qav::split_shape(c.size, c.asked);
        EXPECT_EQ(got.threads, c.threads) << c.size << " bytes, " << c.asked << " threads asked for";
        EXPECT_EQ(got.segment, c.segment) << c.size << " bytes, " << c.asked << " threads asked for";
    }
}

// Files just below, at and past the size the reader splits from and the
// sizes where its threads and segments change, whole segments with and
// without a tail, a tail within a chunk, and a descriptor read from an
// offset: the reference's digest on every number of threads (one: the
// caller alone), and the descriptor left at the end.
TEST_F(SegmentedFiles, EveryThreadCountGivesTheReferenceDigest)
{
    using qav::SEGMENT, qav::SPLIT_FROM;
    struct Size {
        std::uint64_t size, from;
    };
    const Size sizes[] = {{SPLIT_FROM - 1, 0},
                          {SPLIT_FROM, 0},
                          {SPLIT_FROM + 1, 0},
                          {SPLIT_FROM + 5 * SEGMENT + 1023, 0},
                          {SPLIT_FROM + 2 * SEGMENT - 1, 0},
                          {SPLIT_FROM + 3 * SEGMENT + 777, 3 * SEGMENT / 2 + 5},
                          {kMoreThreads - 1, 0},
                          {kMoreThreads, 0},
                          {kMoreThreads + 1, 0},
                          {kLongerSegments - 1, 0},
                          {kLongerSegments, 0},
                          {kLongerSegments + 1, 0},
                          {kLongestSegments - 1, 0},
                          {kLongestSegments, 0},
                          {kLongestSegments + 1, 0}};
    const unsigned many = qav::processors() + 3;
    for (const Size& z : sizes) {
        const std::vector<std::uint8_t> data = ref::pattern(z.size, static_cast<std::uint32_t>(z.size));
        const std::string path = dir + "/f";
        {
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
            close(fd);
        }
        for (const SplitCase& c : kSplit) {
            std::size_t bytes = 0;
            const qav::Algorithm& a = algorithm(c, bytes);
            const std::string want = reference(c, bytes, data, z.from, qav::counted(a.form));
            for (const unsigned threads : {1u, 2u, 3u, many}) {
                const int fd = open(path.c_str(), O_RDONLY);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(lseek(fd, static_cast<off_t>(z.from), SEEK_SET), static_cast<off_t>(z.from));
                qav::Stream s;
                begin(a, c, bytes, s);
                std::uint8_t got[qav::MAX_OUT];
                const int err = qav::digest_into(a, fd, s, threads);
                const off_t end = lseek(fd, 0, SEEK_CUR);
                close(fd);
                ASSERT_EQ(err, 0);
                a.final(s, got);
                const std::size_t shown = bytes + (qav::counted(a.form) ? 8 : 0);  // the CRCs show their count
                EXPECT_EQ(hex(got, shown), want) << c.name << (c.keyed ? " keyed" : "") << ", " << z.size
                                                 << " bytes from " << z.from << ", " << threads << " threads";
                EXPECT_EQ(end, static_cast<off_t>(z.size)) << c.name << ", " << threads << " threads";
            }
        }
    }
}

#if defined(__linux__)
// A caller held to one processor, as in a container given one core: the
// threads it asks for all start there (none is placed on a processor of
// its own), and the digest is the same.
TEST_F(SegmentedFiles, OneProcessorStillTakesEveryThread)
{
    struct Pinned {
        cpu_set_t was;
        bool held = false;
        ~Pinned()
        {
            if (held)
                sched_setaffinity(0, sizeof was, &was);
        }
    } pin;
    ASSERT_EQ(sched_getaffinity(0, sizeof pin.was, &pin.was), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    pin.held = true;
    const std::vector<std::uint8_t> data = ref::pattern(kMoreThreads + 1, 5);
    const std::string path = dir + "/one";
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
        close(fd);
    }
    for (const SplitCase& c : kSplit) {
        std::size_t bytes = 0;
        const qav::Algorithm& a = algorithm(c, bytes);
        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        qav::Stream s;
        begin(a, c, bytes, s);
        const int err = qav::digest_into(a, fd, s, 4);
        close(fd);
        ASSERT_EQ(err, 0) << c.name;
        std::uint8_t got[qav::MAX_OUT];
        a.final(s, got);
        EXPECT_EQ(hex(got, bytes + (qav::counted(a.form) ? 8 : 0)), reference(c, bytes, data, 0, qav::counted(a.form)))
            << c.name << (c.keyed ? " keyed" : "") << ", 4 threads on one processor";
    }
    // The tree over bytes in memory starts its threads the same way.
    const std::vector<std::uint8_t> big = ref::pattern(std::size_t{8} << 20, 6);
    std::uint8_t d[32];
    qav::blake3::hash(big.data(), big.size(), d, 32, 4);
    EXPECT_EQ(hex(d, 32), ref::blake3_ref(big.data(), big.size(), 32)) << "8 MiB in memory, 4 threads on one processor";
}
#endif

}  // namespace
