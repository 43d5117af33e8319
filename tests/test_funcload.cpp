#include "fakehost.h"
#include "rexx/funcload.h"

#include <gtest/gtest.h>

#include <cstring>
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
};

class Loaders : public ::testing::Test {
protected:
    void SetUp() override { fakehost::reset(); }
};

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
    std::vector<std::vector<RXSTRING>> calls = {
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
            EXPECT_EQ(fn("F", static_cast<ULONG>(args.size()), args.data(), "Q", &r.rx), 40u)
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

TEST_F(Loaders, NullResultBufferIsLeftNull)
{
    Result r(0);
    EXPECT_EQ(QAVLoadFuncs("F", 0, nullptr, "Q", &r.rx), 0u);
    EXPECT_EQ(r.rx.strptr, nullptr);
    EXPECT_EQ(r.rx.strlength, 0u);
}

}  // namespace
