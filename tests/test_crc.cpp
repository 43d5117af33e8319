// The CRC-32 (zlib's), the POSIX cksum CRC, CRC-32C, CRC-64/NVME and the
// BSD and System V sums: check values, every CPU variant against the
// portable form over every length to 1100 at every alignment to 63 and
// long inputs cut into random pieces, zlib's crc32 where it is linked,
// ISA-L's crc32_iscsi (CRC-32C) and a bitwise form of CRC-64/NVME's
// parameters, and coreutils' cksum and sum.
#include "engine/qavcrc.h"
#include "engine/qavcrc_fold.h"
#include "reference.h"

#include <gtest/gtest.h>

#if defined(QAV_HAVE_ZLIB)
#include <zlib.h>
#endif

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>
#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

using qav::engine::Compress;
using qav::engine::Variant;
using Word = std::uint32_t;

Word run(Compress<Word> f, Word state, const std::uint8_t* p, std::size_t n)
{
    f(&state, p, n);
    return state;
}

const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// What the commands print for a whole input, from the engines' states.
std::string cksum_text(Word state, std::uint64_t n)
{
    char b[48];
    std::snprintf(b, sizeof b, "%" PRIu32 " %" PRIu64, qav::engine::Cksum::final(state, n), n);
    return b;
}

std::string bsd_text(Word state, std::uint64_t n)
{
    using qav::engine::BsdSum;
    char b[48];
    std::snprintf(b, sizeof b, "%05" PRIu32 " %5" PRIu64, BsdSum::final(state),
                  qav::engine::sum_blocks(n, BsdSum::UNIT));
    return b;
}

std::string sysv_text(Word state, std::uint64_t n)
{
    using qav::engine::SysvSum;
    char b[48];
    std::snprintf(b, sizeof b, "%" PRIu32 " %" PRIu64, SysvSum::final(state),
                  qav::engine::sum_blocks(n, SysvSum::UNIT));
    return b;
}

std::string hex(Word v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%08" PRIx32, v);
    return b;
}

// ref::pattern(length) through cksum, `sum -r` and `sum -s` of coreutils
// 9.1 (`cksum < file` and so on, run once to make this table), and zlib
// 1.2.13's crc32. The lengths straddle the lanes, the variants' thresholds
// and the sums' blocks.
struct Known {
    std::size_t length;
    Word crc32b;
    const char *cksum, *bsd, *sysv;
};
const Known KNOWN[] = {
    {0, 0x00000000u, "4294967295 0", "00000     0", "0 0"},
    {1, 0x6c09ff9du, "712555838 1", "00114     1", "114 1"},
    {3, 0x66033277u, "3059653125 3", "00139     1", "251 1"},
    {15, 0xbb4c2478u, "3572294257 15", "35789     1", "1792 1"},
    {16, 0xca0ee4deu, "2981378480 16", "50837     1", "1967 1"},
    {17, 0x511b64aeu, "2133527308 17", "58387     1", "2168 1"},
    {63, 0x76f84b49u, "3350680980 63", "26178     1", "7561 1"},
    {64, 0x29a05ba3u, "152817672 64", "13111     1", "7583 1"},
    {65, 0x3b48eae3u, "3439179523 65", "39488     1", "7748 1"},
    {255, 0xe4a8ac1eu, "934116751 255", "42497     1", "33758 1"},
    {256, 0x858ef204u, "3065974988 256", "54122     1", "33864 1"},
    {511, 0xcca3a53du, "2788649805 511", "53922     1", "735 1"},
    {512, 0x19afffa4u, "3853241371 512", "27102     1", "876 1"},
    {513, 0xb5c60abeu, "2658077145 513", "13614     1", "939 2"},
    {1023, 0xf1c4c344u, "33053138 1023", "22562     1", "64852 2"},
    {1024, 0x124947e3u, "2980017839 1024", "11340     1", "64911 2"},
    {1025, 0xda7d9be7u, "3457332577 1025", "05844     2", "65085 3"},
    {4096, 0x5e152d43u, "1922915267 4096", "31196     4", "63460 8"},
    {65536, 0x687dad47u, "2976395087 65536", "50392    64", "27363 128"},
    {100000, 0x37056301u, "406614072 100000", "48661    98", "47593 196"},
    {1000000, 0x9d369529u, "3983258714 1000000", "07992   977", "37152 1954"},
};

// One variant of one of the two CRCs.
struct Case {
    std::string name;
    qav::engine::BlockVariant<Word> v;
    bool reflected;  // CRC32B; otherwise the cksum CRC
    Compress<Word> portable;
    bool available;
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const auto& v : qav::engine::Crc32b::variants)
        all.push_back({v.name, v, true, qav::engine::crc32b::compress_portable, qav::cpu::has(v.needs)});
    for (const auto& v : qav::engine::Cksum::variants)
        all.push_back({v.name, v, false, qav::engine::cksum::compress_portable, qav::cpu::has(v.needs)});
    return all;
}

class CrcVariant : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        if (!GetParam().available && ref::required(GetParam().name))
            FAIL() << GetParam().name << ": required by QAV_REQUIRE_VARIANTS, and this CPU lacks it";
        if (!GetParam().available)
            GTEST_SKIP() << GetParam().name << ": this CPU lacks it";
    }
    Word init() const { return GetParam().reflected ? qav::engine::Crc32b::INIT : qav::engine::Cksum::INIT; }
};

TEST_P(CrcVariant, CheckValues)
{
    const auto& c = GetParam();
    const std::string check = "123456789";
    const Word s = run(c.v.compress, init(), bytes(check), check.size());
    if (c.reflected) {
        EXPECT_EQ(hex(qav::engine::Crc32b::final(s)), "cbf43926");  // CRC-32/ISO-HDLC
    } else {
        EXPECT_EQ(hex(~s), "765e7680");  // CRC-32/CKSUM, without the length
        EXPECT_EQ(cksum_text(s, check.size()), "930766865 9");
    }
    for (const Known& k : KNOWN) {
        const auto buf = ref::pattern(k.length);
        const Word t = run(c.v.compress, init(), buf.data(), buf.size());
        if (c.reflected)
            EXPECT_EQ(hex(qav::engine::Crc32b::final(t)), hex(k.crc32b)) << c.name << ", length " << k.length;
        else
            EXPECT_EQ(cksum_text(t, k.length), k.cksum) << c.name << ", length " << k.length;
    }
}

// From any register, not only the initial one: the state carries on.
TEST_P(CrcVariant, EveryLengthAndAlignmentAsThePortable)
{
    const auto& c = GetParam();
    const auto buf = ref::pattern(1100 + 64, 5);
    for (std::size_t n = 0; n <= 1100; ++n)
        for (std::size_t off = 0; off < 64; ++off) {
            const Word s0 = static_cast<Word>(n * 0x9E3779B9u + off * 0x85EBCA6Bu);
            const Word ours = run(c.v.compress, s0, buf.data() + off, n);
            const Word want = run(c.portable, s0, buf.data() + off, n);
            ASSERT_EQ(hex(ours), hex(want)) << c.name << ", length " << n << ", offset " << off << ", from "
                                            << hex(s0);
        }
}

TEST_P(CrcVariant, LongInputsInRandomPieces)
{
    const auto& c = GetParam();
    std::mt19937_64 rng(20261224);
    const auto buf = ref::pattern(4u << 20, 9);
    std::uniform_int_distribution<std::size_t> len((1u << 20) + 1, 4u << 20);
    for (int i = 0; i < 4; ++i) {
        const std::size_t n = len(rng);
        const Word want = run(c.portable, init(), buf.data(), n);
        ASSERT_EQ(hex(run(c.v.compress, init(), buf.data(), n)), hex(want)) << c.name << ", length " << n;
        // Pieces mostly short, some past the wide variants' thresholds.
        std::uniform_int_distribution<std::size_t> small(0, 300), large(0, 70000);
        Word s = init();
        std::size_t at = 0, pieces = 0;
        while (at < n) {
            const std::size_t k = std::min(n - at, rng() % 4 == 0 ? large(rng) : small(rng));
            c.v.compress(&s, buf.data() + at, k);
            at += k;
            ++pieces;
        }
        ASSERT_EQ(hex(s), hex(want)) << c.name << ", length " << n << " in " << pieces << " pieces";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CrcVariant, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

// CRC-32C and CRC-64/NVME: each variant against the reference of its
// parameters (tests/reference.h: ISA-L's crc32_iscsi, or bit by bit) from
// the preset register over every length to 1100 and past 1 MiB in random
// pieces, and against the portable form from any register at every
// alignment. Their registers as 64 bits, whatever the engine's width.
struct Wide {
    std::string name;
    std::function<std::uint64_t(std::uint64_t, const std::uint8_t*, std::size_t)> run, portable;
    std::uint64_t init, mask;
    std::string (*reference)(const std::uint8_t*, std::size_t);
    bool available;
};

void PrintTo(const Wide& w, std::ostream* os) { *os << w.name; }

template <class E>
void add_wide(std::vector<Wide>& all, qav::engine::Compress<typename E::Word> portable,
              std::string (*reference)(const std::uint8_t*, std::size_t))
{
    using W = typename E::Word;
    auto wrap = [](qav::engine::Compress<W> f) {
        return [f](std::uint64_t s, const std::uint8_t* p, std::size_t n) {
            W w = static_cast<W>(s);
            f(&w, p, n);
            return std::uint64_t{w};
        };
    };
    for (const auto& v : E::variants)
        all.push_back({v.name, wrap(v.compress), wrap(portable), E::INIT, static_cast<W>(~W{0}), reference,
                       qav::cpu::has(v.needs)});
}

std::vector<Wide> wide_cases()
{
    std::vector<Wide> all;
    add_wide<qav::engine::Crc32c>(all, qav::engine::crc32c::compress_portable, ref::crc32c_ref);
    add_wide<qav::engine::Crc64Nvme>(all, qav::engine::crc64nvme::compress_portable, ref::crc64nvme_ref);
    return all;
}

std::string wide_hex(const Wide& c, std::uint64_t v)
{
    char b[24];
    if (c.mask == 0xFFFFFFFFu)
        std::snprintf(b, sizeof b, "%08" PRIx32, static_cast<std::uint32_t>(v));
    else
        std::snprintf(b, sizeof b, "%016" PRIx64, v);
    return b;
}

class WideCrcVariant : public ::testing::TestWithParam<Wide> {
protected:
    void SetUp() override
    {
        if (!GetParam().available && ref::required(GetParam().name))
            FAIL() << GetParam().name << ": required by QAV_REQUIRE_VARIANTS, and this CPU lacks it";
        if (!GetParam().available)
            GTEST_SKIP() << GetParam().name << ": this CPU lacks it";
    }
    std::string crc(const std::uint8_t* p, std::size_t n) const
    {
        const auto& c = GetParam();
        return wide_hex(c, ~c.run(c.init, p, n) & c.mask);
    }
};

TEST_P(WideCrcVariant, EveryLengthAsTheReference)
{
    const auto& c = GetParam();
    const std::string check = "123456789";
    EXPECT_EQ(crc(bytes(check), check.size()), c.mask == 0xFFFFFFFFu ? "e3069283" : "ae8b14860a799888");
    const auto buf = ref::pattern(1100, 21);
    for (std::size_t n = 0; n <= 1100; ++n)
        ASSERT_EQ(crc(buf.data(), n), c.reference(buf.data(), n)) << c.name << ", length " << n;
}

TEST_P(WideCrcVariant, EveryLengthAndAlignmentAsThePortable)
{
    const auto& c = GetParam();
    const auto buf = ref::pattern(1100 + 64, 5);
    for (std::size_t n = 0; n <= 1100; ++n)
        for (std::size_t off = 0; off < 64; ++off) {
            const std::uint64_t s0 = (n * 0x9E3779B97F4A7C15u + off * 0xC2B2AE3D27D4EB4Fu) & c.mask;
            const std::uint64_t ours = c.run(s0, buf.data() + off, n), want = c.portable(s0, buf.data() + off, n);
            ASSERT_EQ(wide_hex(c, ours), wide_hex(c, want))
                << c.name << ", length " << n << ", offset " << off << ", from " << wide_hex(c, s0);
        }
}

// Around the edges of CRC-32C's vector variant's chunks (6400 bytes,
// qavcrc32c_vpclmul.cpp), one, two and three of them, and a chunk and a
// tail, from any register, at a few alignments.
TEST_P(WideCrcVariant, ChunkEdgesAsThePortable)
{
    const auto& c = GetParam();
    const auto buf = ref::pattern(3 * 6400 + 600 + 64, 29);
    for (std::size_t k = 1; k <= 3; ++k)
        for (const std::size_t tail : {0u, 1u, 8u, 255u, 256u, 257u, 600u})
            for (const std::size_t n : {k * 6400 - 1, k * 6400 + tail})
                for (std::size_t off : {0u, 1u, 17u, 63u}) {
                    const std::uint64_t s0 = (n * 0x9E3779B97F4A7C15u + off) & c.mask;
                    ASSERT_EQ(wide_hex(c, c.run(s0, buf.data() + off, n)), wide_hex(c, c.portable(s0, buf.data() + off, n)))
                        << c.name << ", length " << n << ", offset " << off;
                }
}

TEST_P(WideCrcVariant, LongInputsInRandomPiecesAsTheReference)
{
    const auto& c = GetParam();
    std::mt19937_64 rng(20270104);
    const auto buf = ref::pattern(3u << 20, 23);
    std::uniform_int_distribution<std::size_t> len((1u << 20) + 1, 3u << 20);
    std::uniform_int_distribution<std::size_t> small(0, 300), large(0, 70000);
    for (int i = 0; i < 2; ++i) {
        const std::size_t n = len(rng);
        const std::string want = c.reference(buf.data(), n);
        ASSERT_EQ(crc(buf.data(), n), want) << c.name << ", length " << n;
        std::uint64_t s = c.init;
        std::size_t at = 0, pieces = 0;
        while (at < n) {
            const std::size_t k = std::min(n - at, rng() % 4 == 0 ? large(rng) : small(rng));
            s = c.run(s, buf.data() + at, k);
            at += k;
            ++pieces;
        }
        ASSERT_EQ(wide_hex(c, ~s & c.mask), want) << c.name << ", length " << n << " in " << pieces << " pieces";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, WideCrcVariant, ::testing::ValuesIn(wide_cases()),
                         [](const ::testing::TestParamInfo<Wide>& i) { return i.param.name; });

// The folding constants of a 64-bit CRC: Barrett's mu' with its x^64 is
// floor(x^128 / P), so mu * P leaves a remainder of degree below 64.
TEST(CrcConstants, Barrett64)
{
    namespace m = qav::engine::crcmath;
    const std::uint64_t poly = m::Crc64NvmeKind::POLY, mu = m::barrett_mu64(poly);
    // (x^64 + mu) * (x^64 + poly) = x^128 + (mu + poly) x^64 + mu * poly; its
    // part of degree 64 to 127 must vanish but for x^128.
    std::uint64_t hi = mu ^ poly;
    for (int i = 1; i < 64; ++i)
        if (mu & (1ull << i))
            hi ^= poly >> (64 - i);
    EXPECT_EQ(hi, 0u) << "(x^64 + mu) * P has terms of degree 64 to 127";
}

#if defined(QAV_HAVE_ZLIB)
// zlib's crc32 keeps the complemented register.
TEST(CrcZlib, PortableAndChosenAsZlib)
{
    using qav::engine::Crc32b;
    const auto buf = ref::pattern(1100 + 8, 13);
    for (auto f : {qav::engine::crc32b::compress_portable, Crc32b::compress})
        for (std::size_t n = 0; n <= 1100; ++n)
            for (std::size_t off = 0; off < 8; ++off) {
                const Word s0 = static_cast<Word>(n * 2654435761u);
                const auto want = static_cast<Word>(crc32(~s0, buf.data() + off, static_cast<uInt>(n)));
                ASSERT_EQ(hex(~run(f, s0, buf.data() + off, n)), hex(want)) << "length " << n << ", offset " << off;
            }
    std::mt19937_64 rng(7);
    const auto big = ref::pattern(3u << 20, 17);
    for (int i = 0; i < 4; ++i) {
        const auto n = static_cast<std::size_t>((1u << 20) + rng() % (2u << 20));
        const auto want = static_cast<Word>(crc32(0, big.data(), static_cast<uInt>(n)));
        EXPECT_EQ(hex(Crc32b::final(run(Crc32b::compress, Crc32b::INIT, big.data(), n))), hex(want))
            << "length " << n;
    }
}
#endif

// x^k mod P from the bit loop against the table-driven CRC: the message
// 0x80 followed by m zero bytes is x^(8m+7), and its register x^(8m+39) mod P.
// Barrett's mu: mu * P = x^64 + a remainder of degree below 32.
TEST(CrcConstants, PowersAndBarrett)
{
    namespace m = qav::engine::crcmath;
    for (std::size_t zeros : {0u, 1u, 7u, 8u, 11u, 15u, 16u, 63u, 64u, 127u, 263u, 519u}) {
        std::vector<std::uint8_t> msg(zeros + 1, 0);
        msg[0] = 0x80;
        const Word reg = run(qav::engine::cksum::compress_portable, 0, msg.data(), msg.size());
        EXPECT_EQ(hex(m::xpow(static_cast<unsigned>(8 * zeros + 39))), hex(reg)) << zeros << " zero bytes";
    }
    // mu * P by shift and add, as 128 bits.
    const std::uint64_t mu = m::barrett_mu();
    std::uint64_t lo = 0, hi = 0;
    for (int i = 0; i <= 32; ++i)
        if (mu & (1ull << i)) {
            lo ^= m::POLY33 << i;
            hi ^= i == 0 ? 0 : m::POLY33 >> (64 - i);
        }
    EXPECT_EQ(hi, 1u) << "mu * P has no x^64 term";
    EXPECT_EQ(lo >> 32, 0u) << "mu * P leaves a remainder of degree 32 or more";
    EXPECT_EQ(m::rev64(0x1), 1ull << 63);
    EXPECT_EQ(m::rev64(m::POLY33 << 31) & 0xFFFFFFFFFull, 0x1DB710641ull);  // P reflected over 33 bits
}

// Dispatch takes the first variant of each list this CPU runs, and so
// follows QAV_CPU_OFF (the unit_without_* runs).
TEST(CrcDispatch, ChosenIsTheFirstThatRuns)
{
    using namespace qav::engine;
    auto first = [](auto list) {
        for (const auto& v : list)
            if (qav::cpu::has(v.needs))
                return v;
        return list.back();
    };
    EXPECT_EQ(Crc32b::chosen->compress, first(Crc32b::variants).compress) << "expected " << first(Crc32b::variants).name;
    EXPECT_EQ(Cksum::chosen->compress, first(Cksum::variants).compress) << "expected " << first(Cksum::variants).name;
    const std::string check = "123456789";
    EXPECT_EQ(hex(Crc32b::final(run(Crc32b::compress, Crc32b::INIT, bytes(check), check.size()))), "cbf43926");
}

// The sums' states carry on across pieces like the CRCs'; the System V sum
// wraps modulo 2^32, which 17 MiB of 0xFF passes.
TEST(CrcSums, KnownOutputsWholeAndInPieces)
{
    using qav::engine::BsdSum;
    using qav::engine::SysvSum;
    for (const Known& k : KNOWN) {
        const auto buf = ref::pattern(k.length);
        Word b = BsdSum::INIT, s = SysvSum::INIT;
        BsdSum::compress(&b, buf.data(), buf.size());
        SysvSum::compress(&s, buf.data(), buf.size());
        EXPECT_EQ(bsd_text(b, k.length), k.bsd) << "length " << k.length;
        EXPECT_EQ(sysv_text(s, k.length), k.sysv) << "length " << k.length;
        b = BsdSum::INIT;
        s = SysvSum::INIT;
        for (std::size_t at = 0, step = 1; at < buf.size(); at += step, step = step * 3 % 1001 + 1) {
            const std::size_t n = std::min(step, buf.size() - at);
            BsdSum::compress(&b, buf.data() + at, n);
            SysvSum::compress(&s, buf.data() + at, n);
        }
        EXPECT_EQ(bsd_text(b, k.length), k.bsd) << "length " << k.length << " in pieces";
        EXPECT_EQ(sysv_text(s, k.length), k.sysv) << "length " << k.length << " in pieces";
    }
    // cksum < ff, sum -r < ff, sum -s < ff, run once: 3992641407 17825792, 65243 17408, 3824 34816.
    const std::vector<std::uint8_t> ff(17u << 20, 0xFF);
    Word b = BsdSum::INIT, s = SysvSum::INIT, c = qav::engine::Cksum::INIT;
    BsdSum::compress(&b, ff.data(), ff.size());
    SysvSum::compress(&s, ff.data(), ff.size());
    qav::engine::Cksum::compress(&c, ff.data(), ff.size());
    EXPECT_EQ(bsd_text(b, ff.size()), "65243 17408");
    EXPECT_EQ(sysv_text(s, ff.size()), "3824 34816");
    EXPECT_EQ(cksum_text(c, ff.size()), "3992641407 17825792");
}

#if !defined(_WIN32)
// coreutils' own output on files made here, where its commands run (not
// under an emulator that cannot start them).
std::string command_output(const std::string& cmd, const std::string& file)
{
    FILE* f = popen((cmd + " < '" + file + "' 2>/dev/null").c_str(), "r");
    if (f == nullptr)
        return "";
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f) != nullptr)
        out += buf;
    if (pclose(f) != 0)
        return "";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

TEST(CrcCommands, CksumAndSumOnFilesMadeHere)
{
    char dir[] = "/tmp/qav_crc_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/data";
    std::mt19937_64 rng(1224);
    const std::size_t lengths[] = {0, 1, 4095, 4096, 4097, 1u << 20,
                                   static_cast<std::size_t>((1u << 20) + rng() % (3u << 20)),
                                   static_cast<std::size_t>(rng() % 200000)};
    bool ran = false;
    for (std::size_t n : lengths) {
        const auto buf = ref::pattern(n, static_cast<std::uint32_t>(n + 3));
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(n > 0 ? std::fwrite(buf.data(), 1, n, f) : 0, n);
        std::fclose(f);
        const std::string ck = command_output("cksum", file);
        if (ck.empty())
            continue;
        ran = true;
        Word c = qav::engine::Cksum::INIT, b = 0, s = 0;
        qav::engine::Cksum::compress(&c, buf.data(), n);
        qav::engine::BsdSum::compress(&b, buf.data(), n);
        qav::engine::SysvSum::compress(&s, buf.data(), n);
        EXPECT_EQ(cksum_text(c, n), ck) << "length " << n;
        EXPECT_EQ(bsd_text(b, n), command_output("sum -r", file)) << "length " << n;
        EXPECT_EQ(sysv_text(s, n), command_output("sum -s", file)) << "length " << n;
    }
    std::remove(file.c_str());
    rmdir(dir);
    if (!ran)
        GTEST_SKIP() << "no cksum that runs here";
}
#endif

}  // namespace
