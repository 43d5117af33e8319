#include "fakehost.h"
#include "rexx/rxsutils.h"

#include <gtest/gtest.h>

#include <string>

using fakehost::Result;
using qav::COPYRESULT;
using qav::SETNULLRXSTRING;

namespace {

class ResultStrings : public ::testing::Test {
protected:
    void SetUp() override { fakehost::reset(); }
};

TEST_F(ResultStrings, LengthZeroIsEmptyAndNeverAllocates)
{
    for (std::size_t size : {0u, 1u, 32u, 256u}) {
        Result r(size);
        EXPECT_EQ(COPYRESULT("abc", 3, 0, r.rx), 0u);
        EXPECT_EQ(r.rx.strlength, 0u);
        if (size > 0) {
            EXPECT_TRUE(r.in_host_buffer());
            EXPECT_EQ(r.buf[0], '\0');
        } else {
            EXPECT_EQ(r.rx.strptr, nullptr);
        }
    }
    EXPECT_TRUE(fakehost::state().allocations.empty());
}

TEST_F(ResultStrings, HostBufferTakesTextWhenTheNulFits)
{
    std::string text(31, 'a');
    Result r(32);
    EXPECT_EQ(COPYRESULT(text.data(), text.size(), text.size(), r.rx), 0u);
    EXPECT_TRUE(r.in_host_buffer());
    EXPECT_EQ(r.value(), text);
    EXPECT_EQ(r.buf[31], '\0');
    EXPECT_TRUE(fakehost::state().allocations.empty());
}

TEST_F(ResultStrings, TextFillingTheHostBufferGetsANewBlock)
{
    std::string text(32, 'b');
    Result r(32);
    EXPECT_EQ(COPYRESULT(text.data(), text.size(), text.size(), r.rx), 0u);
    EXPECT_FALSE(r.in_host_buffer());
    EXPECT_EQ(r.value(), text);
    EXPECT_EQ(r.rx.strptr[32], '\0');
    ASSERT_EQ(fakehost::state().allocations.size(), 1u);
    EXPECT_EQ(fakehost::state().allocations[0], 33u);
    // The host's buffer is the host's: only its first byte was emptied.
    EXPECT_EQ(r.buf[0], '\0');
    EXPECT_EQ(r.buf[1], '#');
}

TEST_F(ResultStrings, NullHostBufferAlwaysGetsANewBlock)
{
    for (std::size_t len : {1u, 32u, 44u}) {
        fakehost::reset();
        std::string text(len, 'c');
        Result r(0);
        r.rx.strlength = 256;  // a size with no buffer behind it
        EXPECT_EQ(COPYRESULT(text.data(), text.size(), len, r.rx), 0u);
        EXPECT_EQ(r.value(), text);
        EXPECT_EQ(r.rx.strptr[len], '\0');
        ASSERT_EQ(fakehost::state().allocations.size(), 1u);
        EXPECT_EQ(fakehost::state().allocations[0], len + 1);
    }
}

TEST_F(ResultStrings, InnerBlanksAreCopiedAndShortTextIsBlankFilled)
{
    std::string sha = "A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D";
    Result r(256);
    EXPECT_EQ(COPYRESULT(sha.data(), sha.size(), 44, r.rx), 0u);
    EXPECT_EQ(r.value(), sha);

    Result s(256);
    EXPECT_EQ(COPYRESULT("ab", 2, 5, s.rx), 0u);
    EXPECT_EQ(s.value(), "ab   ");
    EXPECT_EQ(s.buf[5], '\0');
}

// The copy goes in pieces of 16, 8, 4, 2 and 1: every length across
// their bounds, from a text that is shorter, as long, or longer.
TEST_F(ResultStrings, EveryLengthIsCopiedWholeAndBlankFilled)
{
    std::string text;
    for (int i = 0; i < 80; ++i)
        text += static_cast<char>('!' + i);
    for (std::size_t len = 1; len <= 70; ++len)
        for (std::size_t count : {len - 1, len, len + 9}) {
            Result r(256);
            ASSERT_EQ(COPYRESULT(text.data(), count, len, r.rx), 0u);
            const std::size_t n = count < len ? count : len;
            EXPECT_EQ(r.value(), text.substr(0, n) + std::string(len - n, ' ')) << "length " << len << ", count " << count;
            EXPECT_EQ(r.buf[len], '\0');
            EXPECT_EQ(r.buf[len + 1], '#') << "length " << len;
        }
}

TEST_F(ResultStrings, RefusedBlockReturnsItsCodeAndLeavesTheResultEmpty)
{
    fakehost::state().refuse_allocation = true;
    std::string text(32, 'd');
    Result r(32);
    EXPECT_EQ(COPYRESULT(text.data(), text.size(), text.size(), r.rx), 8u);
    EXPECT_TRUE(r.in_host_buffer());
    EXPECT_EQ(r.rx.strlength, 0u);
    EXPECT_EQ(r.buf[0], '\0');
}

TEST_F(ResultStrings, ZeroSizedHostBufferIsNeverWritten)
{
    std::vector<char> guard(4, '#');
    RXSTRING rx;
    rx.strptr = guard.data();
    rx.strlength = 0;
    SETNULLRXSTRING(rx);
    EXPECT_EQ(guard[0], '#');
    EXPECT_EQ(rx.strptr, guard.data());

    std::string text(32, 'e');
    EXPECT_EQ(COPYRESULT(text.data(), text.size(), text.size(), rx), 0u);
    EXPECT_EQ(guard[0], '#');
    ASSERT_NE(rx.strptr, guard.data());
    EXPECT_EQ(std::string(rx.strptr, rx.strlength), text);
    fakehost::release(rx.strptr);
}

TEST_F(ResultStrings, SetNullLeavesANullPointerNull)
{
    RXSTRING rx;
    rx.strptr = nullptr;
    rx.strlength = 12;
    SETNULLRXSTRING(rx);
    EXPECT_EQ(rx.strptr, nullptr);
    EXPECT_EQ(rx.strlength, 0u);
}

}  // namespace

// Counts as REXX writes whole numbers, and what is none; the REXX scripts
// compare the same with the interpreters' own datatype(x, 'W').
TEST(WholeNumbers, AsRexxWritesThem)
{
    const std::pair<const char*, long long> cases[] = {
        {"2", 2}, {" 2 ", 2}, {"+2", 2}, {"+ 2", 2}, {"2.", 2}, {"2.0", 2}, {"2.000", 2}, {"02", 2},
        {"1E1", 10}, {"1e1", 10}, {"20E-1", 2}, {".2E1", 2}, {"2.00E+0", 2}, {"0", 0}, {"-0", 0},
        {"0.0", 0}, {"000", 0}, {"1E15", 1000000000000000LL},
        {"123456789", 123456789},
        // What is none: a fraction, a negative, no digits, a broken exponent, inner blanks.
        {"2.5", -1}, {"-1", -1}, {"-2.0", -1}, {"", -1}, {" ", -1}, {".", -1}, {"+", -1}, {"1E", -1},
        {"E1", -1}, {"1E+", -1}, {"2 0", -1}, {"0x2", -1}, {"2..0", -1}, {"1E-1", -1}, {"1E16", -1},
        {"2.00000001", -1}, {"2.0000000001", -1}, {"1 E1", -1}, {"\t2", -1},
        {"1000000000000001", -1},
    };
    for (const auto& [text, want] : cases) {
        std::size_t v = 12345;
        const bool ok = qav::whole_number(text, std::strlen(text), v);
        if (want < 0 || static_cast<unsigned long long>(want) > static_cast<std::size_t>(-1)) {
            EXPECT_FALSE(ok) << "'" << text << "' taken as " << v;
        } else {
            EXPECT_TRUE(ok) << "'" << text << "'";
            EXPECT_EQ(v, static_cast<std::size_t>(want)) << "'" << text << "'";
        }
    }
}
