#include "fakehost.h"
#include "rexx/funcload.h"
#include "rexx/qaventry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using fakehost::Result;

namespace {

struct Row {
    const char* rexxname;
    const char* entry;
};
const Row kTable[] = {
    {"QAVLoadFuncs", "QAVLoadFuncs"}, {"QAVDropFuncs", "QAVDropFuncs"},
    {"QAV_MD4", "QAV_MD4"},           {"QAV_MD5", "QAV_MD5"},
    {"QAV_SHA", "QAV_SHA"},           {"VADovi3", "QAV_MD5"},
    {"QAVFileDigest", "QAVFileDigest"}, {"QAVDigestInit", "QAVDigestInit"},
    {"QAVDigestUpdate", "QAVDigestUpdate"}, {"QAVDigestFinal", "QAVDigestFinal"},
    {"QAV_SHA256", "QAV_SHA256"},           {"QAV_SHA512", "QAV_SHA512"},
    {"QAVDigest", "QAVDigest"},             {"QAVHmac", "QAVHmac"},
    {"QAVHmacInit", "QAVHmacInit"},         {"QAVDigestFiles", "QAVDigestFiles"},
    {"QAVWrite", "QAVWrite"},           {"QAVFileBytes", "QAVFileBytes"},
};

class Loaders : public ::testing::Test {
protected:
    void SetUp() override { fakehost::reset(); }
};

TEST_F(Loaders, EveryRowServesItsNameThroughItsEntryPoint)
{
    // A row's entry field names the function its pointer is: the exported
    // name the host looks up serves what the package tested.
    for (const auto& row : qav::RXFNCTABLE) {
        for (const auto& other : qav::RXFNCTABLE) {
            if (std::strcmp(row.entryname.text, other.entryname.text) == 0) {
                EXPECT_EQ(row.entry, other.entry) << row.rexxname.text;
            }
        }
        EXPECT_NE(row.entry, nullptr) << row.rexxname.text;
        EXPECT_EQ(row.role == qav::Role::string_digest, row.algorithm != nullptr) << row.rexxname.text;
    }
}

// The build reads rexx/functions.txt once for the table's header and
// again for the lists of the export checks and the REXX tests: both
// readings must give the same rows.
TEST_F(Loaders, TheBuildsListIsTheTable)
{
    const char* list = std::getenv("QAV_FUNCTIONS");
    if (list == nullptr)
        GTEST_SKIP() << "QAV_FUNCTIONS is set by ctest";
    std::string rows;
    for (const auto& row : qav::RXFNCTABLE)
        rows += std::string(rows.empty() ? "" : ",") + row.rexxname.text + ":" + row.entryname.text;
    EXPECT_EQ(rows, list);
}

TEST_F(Loaders, TableFieldsAreNulThenBlankPadded)
{
    for (const auto& row : qav::RXFNCTABLE) {
        for (const auto* f : {&row.rexxname, &row.entryname}) {
            std::size_t n = std::strlen(f->text);
            ASSERT_LT(n, sizeof f->text);
            for (std::size_t i = n + 1; i < sizeof f->text; ++i)
                EXPECT_EQ(f->text[i], ' ') << f->text << " byte " << i;
        }
    }
}

TEST_F(Loaders, LoadRegistersEveryRowInOrder)
{
    Result r(256);
    ASSERT_EQ(QAVLoadFuncs("QAVLOADFUNCS", 0, nullptr, "SESSION", &r.rx), 0u);
    EXPECT_EQ(r.rx.strlength, 0u);
    EXPECT_TRUE(r.in_host_buffer());
    const auto& reg = fakehost::state().registered;
    ASSERT_EQ(reg.size(), std::size(kTable));
    for (std::size_t i = 0; i < reg.size(); ++i) {
        EXPECT_EQ(reg[i].rexxname, kTable[i].rexxname) << "row " << i + 1;
        EXPECT_EQ(reg[i].module, "QAVFUNC") << "row " << i + 1;
        EXPECT_EQ(reg[i].entry, kTable[i].entry) << "row " << i + 1;
    }
}

TEST_F(Loaders, DropWithdrawsEveryRowInOrder)
{
    Result r(256);
    ASSERT_EQ(QAVDropFuncs("QAVDROPFUNCS", 0, nullptr, "SESSION", &r.rx), 0u);
    EXPECT_EQ(r.rx.strlength, 0u);
    const auto& dereg = fakehost::state().deregistered;
    ASSERT_EQ(dereg.size(), std::size(kTable));
    for (std::size_t i = 0; i < dereg.size(); ++i)
        EXPECT_EQ(dereg[i], kTable[i].rexxname);
}

TEST_F(Loaders, AnyArgumentGives40AndRegistersNothing)
{
    std::string given = "x", empty;
    std::vector<std::vector<fakehost::Arg>> calls = {
        {fakehost::arg(given)},
        {fakehost::arg(empty)},
        {fakehost::omitted()},
        {fakehost::omitted(), fakehost::arg(given)},
        {fakehost::arg(given), fakehost::arg(given), fakehost::arg(empty)},
    };
    for (auto& args : calls) {
        for (auto fn : {&QAVLoadFuncs, &QAVDropFuncs}) {
            Result r(256);
            r.rx.strlength = 77;
            EXPECT_EQ(fn("F", static_cast<qav::HostCount>(args.size()), args.data(), "Q", &r.rx), 40u)
                << args.size() << " argument(s)";
            EXPECT_EQ(r.rx.strlength, 0u);
            EXPECT_TRUE(r.in_host_buffer());
        }
    }
    EXPECT_TRUE(fakehost::state().registered.empty());
    EXPECT_TRUE(fakehost::state().deregistered.empty());
}

TEST_F(Loaders, RefusedRegistrationsStillGiveZeroAndTheWholeLoop)
{
    fakehost::state().refuse_registration = 1002;  // e.g. "not registered" / "no memory"
    Result r(256);
    EXPECT_EQ(QAVLoadFuncs("F", 0, nullptr, "Q", &r.rx), 0u);
    EXPECT_EQ(QAVLoadFuncs("F", 0, nullptr, "Q", &r.rx), 0u);
    EXPECT_EQ(QAVDropFuncs("F", 0, nullptr, "Q", &r.rx), 0u);
    EXPECT_EQ(fakehost::state().registered.size(), 2 * qav::FNCROWS);
    EXPECT_EQ(fakehost::state().deregistered.size(), qav::FNCROWS);
}

// The host counts registrations as ooRexx's rxapi does, which keeps them
// for every later program: however often the package is loaded, and
// whether or not the program registered QAVLoadFuncs itself, one drop
// must leave no name registered.
TEST_F(Loaders, LoadedAnyNumberOfTimesOneDropLeavesNothing)
{
    struct Case {
        bool rxfuncadd;  // the program registered QAVLoadFuncs itself first
        int loads;
    };
    for (const Case c : {Case{true, 1}, Case{true, 2}, Case{false, 2}, Case{true, 3}}) {
        fakehost::reset();
        if (c.rxfuncadd) {
            ASSERT_EQ(RexxRegisterFunctionDll("QAVLoadFuncs", "QAVFUNC", "QAVLoadFuncs"), RXFUNC_OK);
        }
        Result r(256);
        for (int i = 0; i < c.loads; ++i)
            ASSERT_EQ(QAVLoadFuncs("F", 0, nullptr, "Q", &r.rx), 0u);
        for (const auto& row : kTable)
            EXPECT_EQ(fakehost::registrations(row.rexxname), 1) << row.rexxname << ", " << c.loads << " loads";
        ASSERT_EQ(QAVDropFuncs("F", 0, nullptr, "Q", &r.rx), 0u);
        EXPECT_TRUE(fakehost::state().table.empty()) << c.loads << " loads, RxFuncAdd " << c.rxfuncadd;
    }
}

TEST_F(Loaders, ANameRegisteredElsewhereIsLeftAsItIs)
{
    // Another package's QAV_SHA, and a name in another case: the host's
    // names are case-blind.
    ASSERT_EQ(RexxRegisterFunctionDll("QAV_SHA", "OTHERPKG", "SHA1"), RXFUNC_OK);
    ASSERT_EQ(RexxRegisterFunctionDll("qav_md4", "QAVFUNC", "QAV_MD4"), RXFUNC_OK);
    fakehost::state().registered.clear();
    Result r(256);
    ASSERT_EQ(QAVLoadFuncs("F", 0, nullptr, "Q", &r.rx), 0u);
    const auto& s = fakehost::state();
    EXPECT_EQ(s.queried.size(), std::size(kTable));
    EXPECT_EQ(s.registered.size(), std::size(kTable) - 2);
    for (const auto& reg : s.registered)
        EXPECT_TRUE(reg.rexxname != "QAV_SHA" && reg.rexxname != "QAV_MD4") << reg.rexxname;
    EXPECT_EQ(fakehost::registrations("QAV_SHA"), 1);
    EXPECT_EQ(fakehost::registrations("QAV_MD4"), 1);
}

TEST_F(Loaders, NullResultBufferIsLeftNull)
{
    Result r(0);
    EXPECT_EQ(QAVLoadFuncs("F", 0, nullptr, "Q", &r.rx), 0u);
    EXPECT_EQ(r.rx.strptr, nullptr);
    EXPECT_EQ(r.rx.strlength, 0u);
}

}  // namespace
