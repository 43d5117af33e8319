// The lane variants (engine/qavlanes.h) and their driver (digest/qavlanes.h):
// every variant this CPU runs, through the driver over an in-memory source,
// against the one-message digest and the reference; and each variant's
// block function against the one-message engine's.
#include "reference.h"

#include "digest/qavlanes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qav::engine::LaneVariant;

// Messages as slices of one random buffer, each at its own offset, with how
// its reads behave: at most `chunk` bytes a call, and a failure with `err`
// once `fail_at` bytes have been read.
struct Message {
    std::size_t offset, length;
    std::size_t chunk = SIZE_MAX;
    std::size_t fail_at = SIZE_MAX;
    int err = 0;
};

const std::vector<std::uint8_t>& bytes()
{
    static const auto b = ref::pattern(5u << 20, 29);
    return b;
}

class MemorySource final : public qav::LaneSource {
public:
    MemorySource(const std::vector<Message>& m, std::size_t digest)
        : msgs_(m), read_(m.size(), 0), done_(m.size(), 0), err_(m.size(), -1), digest_(m.size()), size_(digest)
    {
    }
    bool next(std::size_t& tag) noexcept override
    {
        if (next_ == msgs_.size())
            return false;
        tag = next_++;
        return true;
    }
    long read(std::size_t tag, std::uint8_t* buf, std::size_t size, int& err) noexcept override
    {
        const Message& m = msgs_[tag];
        if (read_[tag] >= m.fail_at) {
            err = m.err;
            return -1;
        }
        std::size_t n = std::min({size, m.chunk, m.length - read_[tag], m.fail_at - read_[tag]});
        std::memcpy(buf, bytes().data() + m.offset + read_[tag], n);
        read_[tag] += n;
        return static_cast<long>(n);
    }
    void done(std::size_t tag, int err, const std::uint8_t* digest) noexcept override
    {
        ++done_[tag];
        err_[tag] = err;
        if (digest != nullptr)
            digest_[tag].assign(digest, digest + size_);
    }
    std::size_t taken() const { return next_; }

    const std::vector<Message>& msgs_;
    std::vector<std::size_t> read_;
    std::vector<int> done_, err_;
    std::vector<std::vector<std::uint8_t>> digest_;
    std::size_t size_;
    std::size_t next_ = 0;
};

std::string hex(const std::uint8_t* p, std::size_t n) { return ref::hex_text(p, n); }

// The case's messages, for a failure's message: lengths and read pattern.
std::string pattern_of(const std::vector<Message>& msgs)
{
    std::ostringstream o;
    o << msgs.size() << " messages:";
    for (std::size_t i = 0; i < msgs.size() && i < 48; ++i) {
        o << ' ' << msgs[i].length;
        if (msgs[i].chunk != SIZE_MAX)
            o << "/r" << msgs[i].chunk;
        if (msgs[i].fail_at != SIZE_MAX)
            o << "/e@" << msgs[i].fail_at;
    }
    if (msgs.size() > 48)
        o << " ...";
    return o.str();
}

// Every message done once: failed ones with their errno, the others with
// algo.digest's bytes; `reference` also compares those with the reference's text.
void check(const qav::Algorithm& algo, const std::vector<Message>& msgs, const MemorySource& src, bool reference)
{
    ASSERT_EQ(src.taken(), msgs.size()) << pattern_of(msgs);
    for (std::size_t i = 0; i < msgs.size(); ++i) {
        const Message& m = msgs[i];
        ASSERT_EQ(src.done_[i], 1) << "message " << i << " done " << src.done_[i] << " times; " << pattern_of(msgs);
        if (m.fail_at <= m.length) {
            EXPECT_EQ(src.err_[i], m.err) << "message " << i << " should fail; " << pattern_of(msgs);
            continue;
        }
        ASSERT_EQ(src.err_[i], 0) << "message " << i << "; " << pattern_of(msgs);
        const std::uint8_t* p = bytes().data() + m.offset;
        std::uint8_t want[qav::MAX_OUT];
        algo.digest(p, m.length, algo.digest_size, want);
        const auto& got = src.digest_[i];
        ASSERT_EQ(hex(got.data(), got.size()), hex(want, algo.digest_size))
            << algo.names.name << ", message " << i << " of " << m.length << " bytes; " << pattern_of(msgs);
        if (reference) {
            char text[qav::MAX_TEXT];
            qav::render(algo.form, got.data(), algo.digest_size, text);
            ASSERT_EQ(std::string(text, algo.text_size), ref::by_name(algo.names.name, p, m.length))
                << algo.names.name << ", message " << i << " of " << m.length << " bytes; " << pattern_of(msgs);
        }
    }
}

std::vector<Message> of_lengths(const std::vector<std::size_t>& lengths)
{
    std::vector<Message> out;
    for (std::size_t i = 0; i < lengths.size(); ++i)
        out.push_back({(i * 4099) % 65536, lengths[i]});
    return out;
}

// The cases, by lane count.
struct Case {
    std::string name;
    std::vector<Message> msgs;
    bool reference;  // also against the reference library
};

std::vector<Case> cases(std::size_t lanes)
{
    std::vector<Case> out;
    std::mt19937_64 rng(20260704 + lanes);
    {
        std::vector<std::size_t> l;
        for (std::size_t n = 0; n <= 300; ++n)
            l.push_back(n);
        out.push_back({"every length 0 to 300", of_lengths(l), true});
        std::shuffle(l.begin(), l.end(), rng);
        out.push_back({"lengths 0 to 300 shuffled", of_lengths(l), false});
    }
    {
        std::uniform_int_distribution<std::size_t> len(0, 1u << 20);
        std::vector<std::size_t> l;
        for (std::size_t i = 0; i < 3 * lanes + 1; ++i)
            l.push_back(len(rng));
        out.push_back({"random lengths to 1 MiB", of_lengths(l), true});
    }
    out.push_back({"empty messages", of_lengths(std::vector<std::size_t>(2 * lanes + 1, 0)), true});
    // Every lane the same length, at and around the block, the length
    // field's and the piece's boundaries.
    const std::size_t piece = qav::piece_of(lanes);
    for (std::size_t n : {std::size_t{55}, std::size_t{56}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                          std::size_t{119}, std::size_t{120}, std::size_t{128}, piece - 1, piece, piece + 1,
                          piece + 56, 3 * piece + 64}) {
        out.push_back({"all of length " + std::to_string(n), of_lengths(std::vector<std::size_t>(lanes, n)), false});
    }
    out.push_back({"fewer messages than lanes", of_lengths(std::vector<std::size_t>(lanes / 2, 10000)), false});
    out.push_back({"one message", of_lengths({200000}), false});
    out.push_back({"no message", {}, false});
    {
        std::vector<std::size_t> l = {3u << 20};
        std::uniform_int_distribution<std::size_t> len(0, 2000);
        for (int i = 0; i < 200; ++i)
            l.push_back(len(rng));
        out.push_back({"one long among many short", of_lengths(l), true});
    }
    {
        // Read errors at the start, within the first piece, past it, and at
        // the very end, among messages that read well.
        auto m = of_lengths(std::vector<std::size_t>(2 * lanes + 3, 150000));
        m[1].fail_at = 0, m[1].err = EIO;
        m[4].fail_at = 1000, m[4].err = EACCES;
        m[5].fail_at = 70000, m[5].err = EIO;
        m[lanes + 1].fail_at = 150000 - 1, m[lanes + 1].err = ENOENT;
        m.back().fail_at = 64, m.back().err = EISDIR;
        out.push_back({"read errors", m, false});
    }
    {
        // Reads of 1 byte and of odd counts.
        auto m = of_lengths({0, 1, 63, 64, 65, 300, 70000, 150000, 1000, 129});
        for (std::size_t i = 0; i < m.size(); ++i)
            m[i].chunk = i % 2 == 0 ? 1 : 1 + 37 * i;
        m[7].chunk = 4097;
        out.push_back({"short reads", m, false});
    }
    return out;
}

// One lane variant under one algorithm.
struct LaneCase {
    std::string name;  // "SHA224_sha256_lanes_avx512"
    const qav::Algorithm* algo;
    const LaneVariant<std::uint32_t>* variant;
};

void PrintTo(const LaneCase& c, std::ostream* os) { *os << c.name; }

std::vector<LaneCase> lane_cases()
{
    std::vector<LaneCase> out;
    for (const char* name : {"MD5", "SHA", "SHA256", "SHA224"}) {
        const qav::Algorithm* a = qav::find_algorithm(name, std::strlen(name));
        if (a == nullptr || a->lanes == nullptr)
            continue;
        for (const auto& v : a->lanes->chosen->list())
            out.push_back({ref::ident(name) + "_" + v.name, a, &v});
    }
    return out;
}

class Lanes : public ::testing::TestWithParam<LaneCase> {
protected:
    void SetUp() override
    {
        const auto& v = *GetParam().variant;
        if (!qav::cpu::has(v.needs) && ref::required(v.name))
            FAIL() << v.name << ": required by QAV_REQUIRE_VARIANTS, and this CPU lacks it";
        if (!qav::cpu::has(v.needs))
            GTEST_SKIP() << v.name << ": this CPU lacks it";
    }
};

// Every case with all the lanes kept to the last message (worth 1), and
// with the variant's own crossover to the one-message engine at the end.
TEST_P(Lanes, Driver)
{
    const auto& c = GetParam();
    for (const Case& k : cases(c.variant->lanes)) {
        for (std::size_t worth : {std::size_t{1}, c.variant->worth}) {
            SCOPED_TRACE(k.name + ", worth " + std::to_string(worth));
            MemorySource src(k.msgs, c.algo->digest_size);
            ASSERT_EQ(qav::digest_lanes_with(*c.algo, src, *c.variant, worth), 0);
            check(*c.algo, k.msgs, src, k.reference && worth == 1);
        }
    }
}

// The block function on random states and blocks, each lane against the
// one-message engine over the same blocks.
template <class E>
void compress_against(const LaneVariant<std::uint32_t>& v)
{
    std::mt19937 rng(v.lanes * 977);
    for (std::size_t nblocks : {1u, 2u, 5u}) {
        std::vector<std::vector<std::uint32_t>> states(v.lanes, std::vector<std::uint32_t>(E::STATE_WORDS));
        std::vector<std::uint32_t*> sp;
        std::vector<const std::uint8_t*> bp;
        const auto blocks = ref::pattern(v.lanes * nblocks * 64 + v.lanes, rng());
        for (std::size_t i = 0; i < v.lanes; ++i) {
            for (auto& w : states[i])
                w = rng();
            sp.push_back(states[i].data());
            // Each lane's blocks at an odd offset of their own.
            bp.push_back(blocks.data() + i * (nblocks * 64 + 1));
        }
        auto want = states;
        for (std::size_t i = 0; i < v.lanes; ++i)
            E::compress(want[i].data(), bp[i], nblocks);
        v.compress(sp.data(), bp.data(), nblocks);
        for (std::size_t i = 0; i < v.lanes; ++i)
            ASSERT_EQ(hex(reinterpret_cast<const std::uint8_t*>(states[i].data()), 4 * E::STATE_WORDS),
                      hex(reinterpret_cast<const std::uint8_t*>(want[i].data()), 4 * E::STATE_WORDS))
                << v.name << ", lane " << i << " of " << v.lanes << ", " << nblocks << " blocks";
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, Lanes, ::testing::ValuesIn(lane_cases()),
                         [](const auto& info) { return info.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Lanes);

// Every variant of every list this CPU runs (SHA-224 has SHA-256's).
template <class E>
void compress_list(std::span<const LaneVariant<std::uint32_t>> list)
{
    for (const auto& v : list) {
        if (!qav::cpu::has(v.needs)) {
            EXPECT_FALSE(ref::required(v.name)) << v.name << ": required by QAV_REQUIRE_VARIANTS, and this CPU lacks it";
            std::cout << "[ SKIPPED  ] " << v.name << ": this CPU lacks it\n";
            continue;
        }
        SCOPED_TRACE(v.name);
        compress_against<E>(v);
    }
}

TEST(LaneCompress, MatchesOneMessageEngine)
{
    compress_list<qav::engine::Md5>(qav::engine::Md5Lanes::variants);
    compress_list<qav::engine::Sha1>(qav::engine::Sha1Lanes::variants);
    compress_list<qav::engine::Sha256>(qav::engine::Sha256Lanes::variants);
}

// digest_lanes on every algorithm of the table: the chosen lane variant
// where there is one, else one message at a time through the stream.
TEST(LanesDispatch, EveryAlgorithm)
{
    const auto msgs = of_lengths({0, 1, 64, 1000, 70000, 3, 200000, 55, 56, 129, 0, 65536, 17, 5000, 64, 63, 300,
                                  1u << 20, 9, 10, 11, 12, 13, 14, 15});
    for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a) {
        SCOPED_TRACE(a->names.name);
        MemorySource src(msgs, a->digest_size);
        ASSERT_EQ(qav::digest_lanes(*a, src), 0);
        check(*a, msgs, src, false);
        const auto* v = a->lanes != nullptr ? a->lanes->chosen->get() : nullptr;
        EXPECT_EQ(qav::lane_count(*a), v != nullptr ? v->lanes : 0u);
    }
}

// The one-message path keeps the driver's contract too: read errors and short reads.
TEST(LanesDispatch, SerialReadErrorsAndShortReads)
{
    const qav::Algorithm& md5 = *qav::find_algorithm("MD5", 3);
    for (const Case& k : cases(4)) {
        if (k.name != "read errors" && k.name != "short reads")
            continue;
        SCOPED_TRACE(k.name);
        MemorySource src(k.msgs, md5.digest_size);
        ASSERT_EQ(qav::digest_serial(md5, src), 0);
        check(md5, k.msgs, src, false);
    }
}

}  // namespace
