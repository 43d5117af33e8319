// The three entry functions as the host calls them.
#include "fakehost.h"
#include "reference.h"

#include "rexx/funcload.h"
#include "rexx/qaventry.h"
#include "rexx/qavheap.h"

#include <cstring>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fakehost::Result;

namespace {

using fakehost::EntryFn;

// Every string digest function of the function table.
struct Entry {
    std::string name;
    EntryFn fn;
    std::string algorithm;
    std::size_t textlen;
    bool empty_ok;  // an absent or empty argument gets the empty message's digest
};

std::vector<Entry> string_functions()
{
    std::vector<Entry> out;
    for (const auto& row : qav::RXFNCTABLE) {
        if (row.role != qav::Role::string_digest)
            continue;
        const qav::Algorithm* a = qav::find_algorithm(row.algorithm, std::strlen(row.algorithm));
        out.push_back({row.rexxname.text, row.entry, a->names.name, a->text_size, !row.refuses_empty});
    }
    return out;
}
const std::vector<Entry> kEntries = string_functions();

std::string digest_of(const Entry& e, const std::string& s)
{
    return ref::by_name(e.algorithm, reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Counts the work texts and can refuse one.
struct HeapCounter {
    static inline int allocs = 0, releases = 0;
    static inline bool refuse = false;
    static void* alloc(std::size_t n) noexcept
    {
        if (refuse)
            return nullptr;
        ++allocs;
        return std::malloc(n);
    }
    static void release(void* p) noexcept
    {
        ++releases;
        std::free(p);
    }
};

class Entries : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakehost::reset();
        saved_ = qav::work_heap;
        qav::work_heap = {HeapCounter::alloc, HeapCounter::release};
        HeapCounter::allocs = HeapCounter::releases = 0;
        HeapCounter::refuse = false;
    }
    void TearDown() override { qav::work_heap = saved_; }
    qav::HeapSeam saved_{};
};

qav::HostRet call(const Entry& e, std::vector<fakehost::Arg> args, Result& r)
{
    return e.fn(e.name.c_str(), static_cast<qav::HostCount>(args.size()), args.empty() ? nullptr : args.data(), "SESSION",
                &r.rx);
}

TEST_F(Entries, DigestOfTheFirstArgumentInTheHostBuffer)
{
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary += static_cast<char>(i);
    for (const auto& e : kEntries) {
        for (const std::string& s : {std::string("abc"), std::string("a\0b", 3), binary}) {
            Result r(256);
            ASSERT_EQ(call(e, {fakehost::arg(s)}, r), 0u) << e.name;
            EXPECT_TRUE(r.in_host_buffer()) << e.name;
            ASSERT_EQ(r.rx.strlength, e.textlen) << e.name;
            EXPECT_EQ(r.value(), digest_of(e, s)) << e.name << " of " << s.size() << " bytes";
            EXPECT_EQ(r.rx.strptr[e.textlen], '\0') << e.name;
        }
    }
    // One work text a call, each released.
    const int calls = 3 * static_cast<int>(kEntries.size());
    EXPECT_EQ(HeapCounter::allocs, calls);
    EXPECT_EQ(HeapCounter::releases, calls);
    EXPECT_TRUE(fakehost::state().allocations.empty());
}

TEST_F(Entries, NoArgumentsGive443WithTheResultUntouched)
{
    for (const auto& e : kEntries) {
        Result r(256);
        ASSERT_EQ(call(e, {}, r), 443u) << e.name;
        EXPECT_EQ(r.rx.strlength, 256u);
        EXPECT_EQ(r.buf[0], '#');
    }
    EXPECT_EQ(HeapCounter::allocs, 0);
}

TEST_F(Entries, EmptyOrOmittedFirstArgument)
{
    const std::string empty, second = "ignored";
    const std::vector<std::vector<fakehost::Arg>> calls = {
        {fakehost::arg(empty)},
        {fakehost::omitted(), fakehost::arg(second)},
        {fakehost::arg(empty), fakehost::arg(second)},
    };
    for (const auto& e : kEntries) {
        for (const auto& args : calls) {
            Result r(256);
            qav::HostRet rc = call(e, args, r);
            if (e.empty_ok) {
                ASSERT_EQ(rc, 0u) << e.name;
                EXPECT_EQ(r.value(), digest_of(e, "")) << e.name;
            } else {
                ASSERT_EQ(rc, 444u) << e.name;
                EXPECT_EQ(r.rx.strlength, 256u);
                EXPECT_EQ(r.buf[0], '#');
            }
        }
    }
    // QAV_SHA refused before it took a work text.
    int refusing = 0;
    for (const auto& e : kEntries)
        refusing += !e.empty_ok;
    EXPECT_EQ(HeapCounter::allocs, 3 * static_cast<int>(kEntries.size() - refusing));
}

TEST_F(Entries, ArgumentsAfterTheFirstAreIgnored)
{
    const std::string first = "abc", other = "something else";
    for (const auto& e : kEntries) {
        Result r(256);
        ASSERT_EQ(call(e, {fakehost::arg(first), fakehost::arg(other), fakehost::omitted()}, r), 0u);
        EXPECT_EQ(r.value(), digest_of(e, first)) << e.name;
    }
}

TEST_F(Entries, RefusedWorkTextGives445WithTheResultUntouched)
{
    HeapCounter::refuse = true;
    const std::string s = "abc";
    for (const auto& e : kEntries) {
        Result r(256);
        ASSERT_EQ(call(e, {fakehost::arg(s)}, r), 445u) << e.name;
        EXPECT_EQ(r.rx.strlength, 256u);
        EXPECT_EQ(r.buf[0], '#');
    }
}

TEST_F(Entries, RefusedResultBlockGives445WithAnEmptyResult)
{
    fakehost::state().refuse_allocation = true;
    const std::string s = "abc";
    for (const auto& e : kEntries) {
        Result r(e.textlen);  // no room for the NUL: a new block is needed
        ASSERT_EQ(call(e, {fakehost::arg(s)}, r), 445u) << e.name;
        EXPECT_EQ(r.rx.strlength, 0u) << e.name;
        EXPECT_TRUE(r.in_host_buffer()) << e.name;
    }
    EXPECT_EQ(HeapCounter::allocs, HeapCounter::releases);
}

TEST_F(Entries, SmallHostBufferGetsANewBlock)
{
    const std::string s = "abc";
    for (const auto& e : kEntries) {
        for (std::size_t size : {std::size_t{0}, e.textlen}) {
            fakehost::reset();
            Result r(size);
            ASSERT_EQ(call(e, {fakehost::arg(s)}, r), 0u) << e.name;
            EXPECT_FALSE(r.in_host_buffer());
            EXPECT_EQ(r.value(), digest_of(e, s)) << e.name;
            EXPECT_EQ(r.rx.strptr[e.textlen], '\0');
            ASSERT_EQ(fakehost::state().allocations.size(), 1u);
            EXPECT_EQ(fakehost::state().allocations[0], e.textlen + 1);
        }
    }
}

TEST_F(Entries, Vadovi3IsQavMd5)
{
    // One entry point serves both names; the name called is never read.
    const std::string s = "abc";
    Result a(256), b(256);
    std::vector<fakehost::Arg> args = {fakehost::arg(s)};
    ASSERT_EQ(QAV_MD5("VADOVI3", 1, args.data(), "S", &a.rx), 0u);
    ASSERT_EQ(QAV_MD5("QAV_MD5", 1, args.data(), "S", &b.rx), 0u);
    EXPECT_EQ(a.value(), b.value());
    EXPECT_EQ(a.value(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(Entries, OneHeapAllocationPerCallWhateverTheLength)
{
    const auto big = ref::pattern(1u << 20, 5);
    const std::string s(reinterpret_cast<const char*>(big.data()), big.size());
    for (const auto& e : kEntries) {
        HeapCounter::allocs = 0;
        Result r(256);
        ASSERT_EQ(call(e, {fakehost::arg(s)}, r), 0u);
        EXPECT_EQ(HeapCounter::allocs, 1) << e.name;
    }
}

// QAVDigest(string [, algorithm]) under every name of every algorithm:
// the same text as the function of its own, where there is one, and the
// standard digest of the empty string, SHA-1's included.
TEST_F(Entries, QavDigestTakesEveryAlgorithmByAnyOfItsNames)
{
    const std::string abc = "abc", empty;
    for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a) {
        std::vector<std::string> names = {a->names.name};
        for (const char* alias : a->names.aliases)
            if (alias != nullptr)
                names.push_back(alias);
        std::string lower = a->names.name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.push_back(lower);
        for (const std::string& name : names) {
            for (const std::string* s : {&abc, &empty}) {
                Result r(256);
                std::vector<fakehost::Arg> args = {fakehost::arg(*s), fakehost::arg(name)};
                ASSERT_EQ(QAVDigest("QAVDigest", 2, args.data(), "S", &r.rx), 0u) << name;
                EXPECT_EQ(r.value(), ref::by_name(a->names.name, reinterpret_cast<const std::uint8_t*>(s->data()), s->size()))
                    << "QAVDigest of " << s->size() << " bytes, " << name;
            }
        }
    }
    for (const auto& e : kEntries) {
        Result ours(256), theirs(256);
        std::vector<fakehost::Arg> one = {fakehost::arg(abc)}, two = {fakehost::arg(abc), fakehost::arg(e.algorithm)};
        ASSERT_EQ(e.fn("F", 1, one.data(), "S", &ours.rx), 0u);
        ASSERT_EQ(QAVDigest("QAVDigest", 2, two.data(), "S", &theirs.rx), 0u);
        EXPECT_EQ(ours.value(), theirs.value()) << e.name;
    }
}

TEST_F(Entries, QavDigestArguments)
{
    const std::string abc = "abc", bad = "SHA-3", sha = "SHA", md5 = "900150983cd24fb0d6963f7d28e17f72";
    // QAVDigest(args...): the value, or "rc=N" for a refusal.
    auto digest = [](std::vector<fakehost::Arg> args) {
        Result r(256);
        const qav::HostRet rc = QAVDigest("F", static_cast<qav::HostCount>(args.size()), args.data(), "S", &r.rx);
        return rc == 0 ? r.value() : "rc=" + std::to_string(rc);
    };
    EXPECT_EQ(digest({}), "rc=443");
    // An omitted or empty algorithm is MD5; an omitted string is the empty message.
    EXPECT_EQ(digest({fakehost::arg(abc)}), md5);
    EXPECT_EQ(digest({fakehost::arg(abc), fakehost::omitted()}), md5);
    EXPECT_EQ(digest({fakehost::omitted(), fakehost::arg(sha)}), "DA39A3EE 5E6B4B0D 3255BFEF 95601890 AFD80709");
    EXPECT_EQ(digest({fakehost::arg(abc), fakehost::arg(bad)}), "rc=446");
    HeapCounter::refuse = true;
    EXPECT_EQ(digest({fakehost::arg(abc)}), "rc=445");
}

}  // namespace
