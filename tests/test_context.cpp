// The context codec over the states the streams reach: every split of a
// message at the boundaries where a block, a chunk or BLAKE3's tree changes
// shape, each piece passed through a context, gives the one-shot digest;
// and contexts changed field by field, their check made anew, are refused
// or digest something, and never fault.
#include "fakehost.h"
#include "reference.h"

#include "digest/qavcodec.h"
#include "digest/qavcontext.h"
#include "digest/qavhmac.h"
#include "rexx/qaventry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using qav::Algorithm;
using qav::Progress;

// An algorithm as a program starts it: plain or keyed, at a digest length.
struct Form {
    const Algorithm* algo;
    std::size_t length;
    bool keyed;
    std::string label;
};

const std::uint8_t KEY[] = "a key of some length, not a block's";

std::string hex(const std::string& s)
{
    return ref::hex_text(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

std::vector<Form> all_forms()
{
    std::vector<Form> out;
    for (const Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a) {
        const std::string name = a->names.name;
        out.push_back({a, a->digest_size, false, name});
        if (a->hmac)
            out.push_back({a, a->digest_size, true, "keyed " + name});
        // A longer output than the default, where a name may ask for one.
        if (a->max_bits != 0) {
            const std::size_t longer = std::min<std::size_t>(a->max_bits / 8, 128);
            out.push_back({a, longer, false, name + "-" + std::to_string(8 * longer)});
            if (a->keyed_init != nullptr)
                out.push_back({a, longer, true, "keyed " + name + "-" + std::to_string(8 * longer)});
        }
    }
    return out;
}
const std::vector<Form> kForms = all_forms();

Progress start(const Form& f)
{
    Progress p{};
    if (f.keyed) {
        qav::hmac_init(*f.algo, KEY, sizeof KEY - 1, p.stream, p.outer, f.length);
        p.hmac = true;
    } else {
        f.algo->init(p.stream, f.length);
    }
    return p;
}

std::string context_of(const Form& f, const Progress& p)
{
    std::string c(qav::CONTEXT_MAX, '\0');
    c.resize(qav::encode_context(*f.algo, p, c.data()));
    return c;
}

// p through its context and back; the context it gives again is the same.
::testing::AssertionResult through_context(const Form& f, Progress& p)
{
    const std::string c = context_of(f, p);
    Progress q{};
    if (qav::decode_context(c.data(), c.size(), q) != f.algo)
        return ::testing::AssertionFailure() << "its own context refused: " << hex(c);
    const std::string again = context_of(f, q);
    if (again != c)
        return ::testing::AssertionFailure() << "decoded to another state: " << hex(c) << " then "
                                             << hex(again);
    p = q;
    return ::testing::AssertionSuccess();
}

std::string finish(const Form& f, Progress p)
{
    std::uint8_t d[qav::MAX_OUT];
    if (p.hmac)
        qav::hmac_final(*f.algo, p.stream, p.outer, d);
    else
        f.algo->final(p.stream, d);
    return hex(std::string(reinterpret_cast<char*>(d), f.length));
}

std::string one_shot(const Form& f, const std::uint8_t* m, std::size_t n)
{
    std::uint8_t d[qav::MAX_OUT];
    if (f.keyed)
        qav::hmac(*f.algo, KEY, sizeof KEY - 1, m, n, d, f.length);
    else
        f.algo->digest(m, n, f.length, d);
    return hex(std::string(reinterpret_cast<char*>(d), f.length));
}

constexpr std::size_t CHUNK = 1024;  // BLAKE3's leaf; its subtrees are powers of two of them

// Where a stream of block B changes shape, and a byte either side: block
// boundaries, and groups of chunks up to 16 of them, every count of
// chunks for BLAKE3, whose tree takes a new shape at each.
std::vector<std::size_t> boundaries(const Form& f, std::size_t most_chunks)
{
    const std::size_t B = std::max<std::size_t>(f.algo->block_size, 1);
    const bool tree = f.algo->id == 20;
    std::set<std::size_t> at = {0, 1};
    auto around = [&](std::size_t x) {
        for (std::size_t d : {x - 1, x, x + 1})
            at.insert(d);
    };
    for (std::size_t k = 1; k <= 3; ++k)
        around(k * B);
    for (std::size_t k = 1; k <= most_chunks; ++k)
        if (tree || std::has_single_bit(k) || k == 3)
            around(k * CHUNK);
    return {at.begin(), at.end()};
}

void two_and_three_pieces(const Form& f)
{
    const auto cuts = boundaries(f, 16);
    const std::vector<std::uint8_t> m = ref::pattern(cuts.back() * 3, 31);
    // The first and last pieces of three: the small boundaries alone.
    std::vector<std::size_t> small;
    for (std::size_t c : cuts)
        if (c <= 2 * CHUNK + 1)
            small.push_back(c);
    for (std::size_t a : small) {
        Progress first = start(f);
        f.algo->update(first.stream, m.data(), a);
        ASSERT_TRUE(through_context(f, first)) << f.label << " after " << a;
        for (std::size_t b : cuts) {
            Progress two = first;
            f.algo->update(two.stream, m.data() + a, b);
            ASSERT_TRUE(through_context(f, two)) << f.label << " after " << a << " + " << b;
            ASSERT_EQ(finish(f, two), one_shot(f, m.data(), a + b)) << f.label << ": " << a << " + " << b;
            for (std::size_t c : {std::size_t{1}, f.algo->block_size, CHUNK - 1, CHUNK, 2 * CHUNK}) {
                Progress three = two;
                f.algo->update(three.stream, m.data() + a + b, c);
                ASSERT_TRUE(through_context(f, three)) << f.label << " after " << a << " + " << b << " + " << c;
                ASSERT_EQ(finish(f, three), one_shot(f, m.data(), a + b + c))
                    << f.label << ": " << a << " + " << b << " + " << c;
            }
        }
    }
}

void random_pieces(const Form& f, const std::vector<std::uint8_t>& m)
{
    std::mt19937 rng(static_cast<std::uint32_t>(std::hash<std::string>{}(f.label)));
    std::uniform_int_distribution<std::size_t> piece(0, 5000);
    Progress p = start(f);
    std::string cuts;
    for (std::size_t at = 0; at < m.size();) {
        const std::size_t n = std::min(piece(rng), m.size() - at);
        f.algo->update(p.stream, m.data() + at, n);
        at += n;
        cuts += std::to_string(n) + " ";
        ASSERT_TRUE(through_context(f, p)) << f.label << " after the pieces " << cuts;
    }
    EXPECT_EQ(finish(f, p), one_shot(f, m.data(), m.size())) << f.label;
}

// One test over every form rather than one a form: the suite runs each
// test as a process of its own, and under wine and qemu a process costs.
TEST(ContextSplits, TwoAndThreePiecesAtEveryBoundaryOfEveryForm)
{
    for (const Form& f : kForms) {
        two_and_three_pieces(f);
        if (HasFatalFailure())
            return;
    }
}

TEST(ContextSplits, OneMebibyteInRandomPiecesInEveryForm)
{
    const std::vector<std::uint8_t> m = ref::pattern(std::size_t{1} << 20, 5);
    for (const Form& f : kForms) {
        random_pieces(f, m);
        if (HasFatalFailure())
            return;
    }
}

// The states of a form after some lengths of input, the keyed ones with
// their outer stream too.
std::vector<std::pair<std::size_t, Progress>> some_states(const Form& f)
{
    std::vector<std::pair<std::size_t, Progress>> out;
    const std::vector<std::uint8_t> m = ref::pattern(8 * CHUNK + 1, 77);
    for (std::size_t n : {std::size_t{0}, std::size_t{3}, f.algo->block_size, CHUNK + 1, 4 * CHUNK, 8 * CHUNK + 1}) {
        Progress p = start(f);
        f.algo->update(p.stream, m.data(), n);
        out.emplace_back(n, p);
    }
    // BLAKE3 after a whole subtree that follows a chunk: its deepest stack.
    Progress p = start(f);
    f.algo->update(p.stream, m.data(), 1);
    f.algo->update(p.stream, m.data() + 1, 4 * CHUNK - 1);
    out.emplace_back(4 * CHUNK, p);
    return out;
}

std::vector<qav::codec::Field> fields_of(const Form& f, const qav::Stream& s)
{
    std::vector<qav::codec::Field> out(qav::codec::MAX_FIELDS);
    out.resize(f.algo->codec->fields(s, out.data(), out.size()));
    return out;
}

TEST(ContextFields, EachLayoutTilesItsStream)
{
    for (const Form& f : kForms)
        for (const auto& [n, p] : some_states(f)) {
            const auto fields = fields_of(f, p.stream);
            ASSERT_LE(fields.size(), qav::codec::MAX_FIELDS) << f.label;
            std::size_t at = 0;
            for (const auto& fld : fields) {
                EXPECT_EQ(fld.offset, at) << f.label;
                at += fld.size;
            }
            EXPECT_EQ(at, f.algo->codec->size) << f.label;
            EXPECT_EQ(f.algo->codec->written(p.stream), f.algo->codec->size) << f.label;
        }
}

std::string entry_final(const std::string& ctx, qav::HostRet& rc)
{
    fakehost::Arg a[] = {fakehost::arg(ctx)};
    fakehost::Result r(2 * qav::MAX_OUT + 64);
    rc = QAVDigestFinal("F", 1, a, "Q", &r.rx);
    return rc == 0 ? r.value() : std::string();
}

std::string entry_update(const std::string& ctx, qav::HostRet& rc)
{
    static const std::string more(1500, 'z');
    fakehost::Arg a[] = {fakehost::arg(ctx), fakehost::arg(more)};
    fakehost::Result r(qav::CONTEXT_MAX);
    rc = QAVDigestUpdate("F", 2, a, "Q", &r.rx);
    return rc == 0 ? r.value() : std::string();
}

// Values for a number field: at and past its bounds, far past them, and
// the largest its width holds.
std::vector<std::uint64_t> probes(const qav::codec::Field& fld)
{
    const std::uint64_t top = fld.size == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * fld.size)) - 1;
    std::vector<std::uint64_t> v = {0, 1, fld.lo, fld.hi, top, top - 1, top / 2 + 1};
    if (fld.lo > 0)
        v.push_back(fld.lo - 1);
    if (fld.hi < top)
        v.push_back(fld.hi + 1);
    for (std::uint64_t x : {std::uint64_t{1} << 61, (std::uint64_t{1} << 61) + 4, std::uint64_t{1} << 54,
                            (std::uint64_t{1} << 32) + 1, std::uint64_t{0xFFFFFFFF}})
        if (x <= top)
            v.push_back(x);
    return v;
}

// Every number field of every form's states set to each probe, every tail
// given a byte past its fill, every word flipped, the check made anew:
// the decoder refuses every value out of the field's bounds, and the entry
// functions agree with it and never fault (the sanitizer runs see to that).
TEST(ContextFields, ChangedFieldsAreRefusedOrDigestedNeverHarmful)
{
    fakehost::reset();
    for (const Form& f : kForms)
        for (const auto& [n, p] : some_states(f)) {
            const std::string good = context_of(f, p);
            const std::size_t streams = p.hmac && f.algo->keyed_init == nullptr ? 2 : 1;
            for (std::size_t which = 0; which < streams; ++which) {
                const std::size_t base = qav::CONTEXT_HEAD + which * f.algo->codec->size;
                for (const auto& fld : fields_of(f, which == 0 ? p.stream : p.outer)) {
                    std::vector<std::pair<std::string, bool>> changed;  // the context, whether it must be refused
                    auto with = [&](auto&& edit, bool refuse) {
                        std::string c = good;
                        edit(reinterpret_cast<std::uint8_t*>(c.data()) + base + fld.offset);
                        qav::seal_context(c.data(), c.size());
                        changed.emplace_back(c, refuse);
                    };
                    if (fld.kind == qav::codec::Kind::number) {
                        for (std::uint64_t v : probes(fld))
                            with([&](std::uint8_t* at) { qav::codec::store_number(at, v, static_cast<unsigned>(fld.size)); },
                                 v < fld.lo || v > fld.hi);
                    } else if (fld.kind == qav::codec::Kind::tail) {
                        if (fld.fill < fld.size)
                            with([&](std::uint8_t* at) { at[fld.size - 1] = 1; }, true);
                        if (fld.fill > 0)
                            with([&](std::uint8_t* at) { at[0] ^= 0x80; }, false);
                    } else {
                        for (std::size_t bit : {std::size_t{0}, 8 * fld.size - 1})
                            with([&](std::uint8_t* at) { at[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8)); },
                                 false);
                    }
                    for (const auto& [c, refuse] : changed) {
                        Progress q{};
                        const bool accepted = qav::decode_context(c.data(), c.size(), q) != nullptr;
                        if (refuse) {
                            EXPECT_FALSE(accepted) << f.label << " after " << n << ": field at " << fld.offset
                                                   << " out of bounds, accepted: " << hex(c);
                        }
                        qav::HostRet urc = 0, frc = 0;
                        entry_update(c, urc);
                        entry_final(c, frc);
                        EXPECT_EQ(urc, accepted ? 0 : qav::RC_CONTEXT) << f.label << " " << hex(c);
                        EXPECT_EQ(frc, accepted ? 0 : qav::RC_CONTEXT) << f.label << " " << hex(c);
                    }
                }
            }
        }
}

// The two contexts that harmed or failed users, through the entry functions.
TEST(ContextFields, TheReportedCases)
{
    fakehost::reset();
    qav::HostRet rc = 0;
    // BLAKE3 after 1 byte and then 4095: the stack holds the halves of the
    // subtree of chunks 2 and 3 beside what lies to their left.
    const Form b3{qav::find_algorithm("BLAKE3", 6), 32, false, "BLAKE3"};
    Progress p = start(b3);
    const std::string msg = "x" + std::string(4095, 'y');
    const auto* m = reinterpret_cast<const std::uint8_t*>(msg.data());
    b3.algo->update(p.stream, m, 1);
    b3.algo->update(p.stream, m + 1, 4095);
    EXPECT_EQ(entry_final(context_of(b3, p), rc), one_shot(b3, m, msg.size()));
    EXPECT_EQ(rc, 0);
    // SHAKE128 whose output length is 2^61 + 4 bytes: 8 times it wraps
    // past the bound to 32 bits.
    const Form shake{qav::find_algorithm("SHAKE128", 8), 32, false, "SHAKE128"};
    std::string c = context_of(shake, start(shake));
    qav::codec::store_number(reinterpret_cast<std::uint8_t*>(c.data()) + qav::CONTEXT_HEAD,
                             (std::uint64_t{1} << 61) + 4, 8);
    qav::seal_context(c.data(), c.size());
    entry_final(c, rc);
    EXPECT_EQ(rc, qav::RC_CONTEXT);
}

TEST(ContextCheck, Crc32cAgainstItsBitwiseFormOverEveryLengthToAFewKib)
{
    // Every path of the table engine: single bytes, 16-byte slices and the
    // three stretches of 256 bytes, at every alignment of the tail.
    const std::vector<std::uint8_t> m = ref::pattern(3000, 12);
    for (std::size_t n = 0; n <= m.size(); ++n) {
        std::uint32_t c = 0xFFFFFFFF;
        for (std::size_t i = 0; i < n; ++i) {
            c ^= m[i];
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? (c >> 1) ^ 0x82F63B78u : c >> 1;
        }
        ASSERT_EQ(qav::crc32c(m.data(), n), ~c) << n;
    }
}

}  // namespace
