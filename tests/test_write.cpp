// QAVWrite as the host calls it: every byte reaches the descriptor, and
// each failure a write can meet is its count of bytes not written and the
// system's reason, where the interpreter's own output says nothing.
#include "fakehost.h"

#include "rexx/qaventry.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using fakehost::arg;

namespace {

struct Written {
    std::string value, reason;
    qav::HostRet rc;
};

Written write_call(std::vector<fakehost::Arg> args)
{
    fakehost::Result r(64);
    const qav::HostRet rc = QAVWrite("QAVWRITE", static_cast<qav::HostCount>(args.size()), args.data(), "Q", &r.rx);
    return {rc == 0 ? r.value() : "", fakehost::state().variables["WHY"], rc};
}

// Descriptor fd pointed at `to` for the call, then put back.
Written write_into(int fd, int to, const std::string& text, const char* stream)
{
    const int saved = dup(fd);
    if (to >= 0)
        dup2(to, fd);
    else
        close(fd);
    const std::string var = "WHY";
    const Written w = write_call({arg(text), arg(stream), arg(var)});
    dup2(saved, fd);
    close(saved);
    return w;
}

class Write : public ::testing::Test {
protected:
    void SetUp() override { fakehost::reset(); }
};

TEST_F(Write, EveryByteReachesAPipeWhoseReaderIsSlow)
{
    // More than a pipe holds: the write is taken in parts.
    std::string text(300000, 'a');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i * 7 % 256);
    for (const char* stream : {"", "stdout", "STDERR"}) {
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        std::string got;
        std::thread reader([&] {
            char buf[1000];
            for (ssize_t k; (k = read(p[0], buf, sizeof buf)) > 0;)
                got.append(buf, static_cast<std::size_t>(k));
        });
        const Written w = write_into(stream[0] == 'S' ? 2 : 1, p[1], text, stream);
        close(p[1]);
        reader.join();
        close(p[0]);
        EXPECT_EQ(w.rc, 0u) << stream;
        EXPECT_EQ(w.value, "0") << stream;
        EXPECT_EQ(w.reason, "") << stream;
        EXPECT_TRUE(got == text) << stream << ": " << got.size() << " bytes of " << text.size();
    }
}

TEST_F(Write, EachFailureIsItsCountAndReason)
{
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    Written w = write_into(1, full, "abcde", "stdout");
    close(full);
    EXPECT_EQ(w.value, "5");
    EXPECT_EQ(w.reason, "No space left on device");

    w = write_into(1, -1, "abc", "");
    EXPECT_EQ(w.value, "3");
    EXPECT_EQ(w.reason, "Bad file descriptor");

    // A reader gone, with SIGPIPE ignored as some shells and services start
    // their children: the write fails, where it would end the process.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    close(p[0]);
    const auto old = std::signal(SIGPIPE, SIG_IGN);
    w = write_into(2, p[1], "abcd", "stderr");
    std::signal(SIGPIPE, old);
    close(p[1]);
    EXPECT_EQ(w.value, "4");
    EXPECT_EQ(w.reason, "Broken pipe");

    // Nothing to write writes nothing, and fails on nothing.
    w = write_into(1, -1, "", "");
    EXPECT_EQ(w.value, "0");
    EXPECT_EQ(w.reason, "");
}

TEST_F(Write, RefusedArguments)
{
    const std::string s = "x", other = "stdin", constant = "9";
    EXPECT_EQ(write_call({}).rc, qav::RC_NOARGS);
    EXPECT_EQ(write_call({arg(s), arg(other)}).rc, qav::RC_BADCALL);
    EXPECT_EQ(write_call({arg(s), fakehost::omitted(), arg(constant)}).rc, qav::RC_VARIABLE);
}

}  // namespace
