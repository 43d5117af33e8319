// QAVFileBytes as the host calls it, and the reader under it
// (digest/qavbytes): regular files at every size where its room or its
// pieces change, offsets and lengths at and past the end, files that give
// their bytes once (pipes, FIFOs, /dev/zero), the bound of a whole read,
// standard input, the failures and an interrupt.
#include "fakehost.h"
#include "reference.h"

#include "rexx/qaventry.h"
#include "digest/qavbytes.h"
#include "digest/qavfile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using fakehost::Result;

namespace {

std::string hex(const std::string& s)
{
    return ref::hex_text(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Up to 64 bytes of hex either side of the first difference.
std::string diff(const std::string& got, const std::string& want)
{
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    const std::size_t from = i > 32 ? i - 32 : 0;
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) + ", first difference at " +
           std::to_string(i) + ": got " + hex(got.substr(from, 64)) + ", want " + hex(want.substr(from, 64));
}

std::string pattern(std::size_t n, std::uint32_t seed)
{
    auto v = ref::pattern(n, seed);
    return std::string(v.begin(), v.end());
}

// QAVFileBytes(args...): the value, or "rc=N" for a refusal.
std::string file_bytes(std::vector<fakehost::Arg> args)
{
    Result r(256);
    const qav::HostRet rc = QAVFileBytes("F", static_cast<qav::HostCount>(args.size()), args.data(), "Q", &r.rx);
    return rc == 0 ? r.value() : "rc=" + std::to_string(rc);
}

std::string text(std::size_t n) { return std::to_string(n); }

class FileBytes : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakehost::reset();
        char tmpl[] = "/tmp/qavbytes.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        const std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string make(const std::string& name, const std::string& data)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << data;
        return path;
    }
    std::string dir;
};

// The room starts at the file's size and grows past it (64 KiB first for
// a file that says none); reads go in pieces of FILE_CHUNK; the halt is
// held from READ_AHEAD_FROM on.
TEST_F(FileBytes, RegularFilesWholeAndInPiecesAtEveryBoundary)
{
    using qav::FILE_CHUNK, qav::READ_AHEAD_FROM;
    constexpr std::size_t ROOM = 64 * 1024;
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, ROOM - 1, ROOM, ROOM + 1, FILE_CHUNK - 1, FILE_CHUNK,
                          FILE_CHUNK + 1, READ_AHEAD_FROM - 1, READ_AHEAD_FROM, 3 * READ_AHEAD_FROM + 5}) {
        const std::string data = pattern(n, static_cast<std::uint32_t>(n) + 7);
        const std::string path = make("f" + text(n), data);
        std::string got = file_bytes({fakehost::arg(path)});
        EXPECT_EQ(got, data) << "whole, " << diff(got, data);
        struct Piece {
            std::size_t offset, length;
        };
        for (const Piece p : {Piece{0, 0}, Piece{0, 1}, Piece{0, n ? n - 1 : 0}, Piece{0, n}, Piece{0, n + 1},
                              Piece{1, n}, Piece{n ? n - 1 : 0, 2}, Piece{n, 1}, Piece{n + 1, 1}, Piece{n / 2, FILE_CHUNK + 1}}) {
            const std::string want = p.offset < n ? data.substr(p.offset, p.length) : "";
            got = file_bytes({fakehost::arg(path), fakehost::arg(text(p.offset)), fakehost::arg(text(p.length))});
            EXPECT_EQ(got, want) << n << " bytes from " << p.offset << ", " << p.length << ": " << diff(got, want);
            // With the length omitted: all from the offset.
            if (p.length == 1) {
                const std::string rest = p.offset < n ? data.substr(p.offset) : "";
                got = file_bytes({fakehost::arg(path), fakehost::arg(text(p.offset))});
                EXPECT_EQ(got, rest) << n << " bytes from " << p.offset << ": " << diff(got, rest);
            }
        }
        // Far past the end, past what ext4 lets a file be, where its seek is
        // refused: nothing.
        for (const char* far : {"62455646266436", "1000000000000000"}) {
            EXPECT_EQ(file_bytes({fakehost::arg(path), fakehost::arg(far)}), "") << n << " bytes from " << far;
            EXPECT_EQ(file_bytes({fakehost::arg(path), fakehost::arg(far), fakehost::arg("5")}), "")
                << n << " bytes from " << far << ", 5";
        }
    }
}

// A whole read takes up to WHOLE_FILE_MOST bytes, and a file with one
// more fails rather than give part of itself; a named length has no bound
// but its own.
TEST_F(FileBytes, WholeReadsStopAtTheirBound)
{
    const std::size_t most = qav::WHOLE_FILE_MOST;
    for (const std::size_t n : {most, most + 1}) {
        const std::string path = dir + "/sparse" + text(n);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "E", 1, static_cast<off_t>(n - 1)), 1);
        close(fd);
        qav::Bytes b;
        const int err = qav::read_file_bytes(path.c_str(), 0, most, true, b);
        if (n == most) {
            EXPECT_EQ(err, 0);
            ASSERT_EQ(b.size(), n);
            EXPECT_EQ(b.data()[n - 1], 'E');
            EXPECT_EQ(b.data()[n / 2], 0);
        } else {
            EXPECT_EQ(err, EFBIG);
            EXPECT_EQ(b.size(), 0u);
            // A length of its own reads past the bound, and a piece of it
            // is no failure.
            EXPECT_EQ(qav::read_file_bytes(path.c_str(), 0, n, false, b), 0);
            EXPECT_EQ(b.size(), n);
            EXPECT_EQ(qav::read_file_bytes(path.c_str(), 0, most, false, b), 0);
            EXPECT_EQ(b.size(), most);
        }
    }
    fakehost::state().variables["WHY"] = "stale";
    EXPECT_EQ(file_bytes({fakehost::arg(dir + "/sparse" + text(most + 1)), fakehost::omitted(), fakehost::omitted(),
                          fakehost::arg("WHY")}),
              "");
    EXPECT_EQ(fakehost::state().variables["WHY"], "File too large");
}

// A pipe gives its bytes once: all of them, or a failure, never a piece
// with the rest lost; an offset cannot be skipped on it.
TEST_F(FileBytes, PipesGiveAllTheirBytesOrFail)
{
    using qav::FILE_CHUNK;
    struct sigaction ign = {}, old = {};
    ign.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGPIPE, &ign, &old), 0);  // the writer of a pipe read short
    qav::Bytes b;  // one for every read, its room left from the last
    for (const std::size_t n : {std::size_t{3 * 65536 + 7}, std::size_t{0}, std::size_t{1}, std::size_t{65536}, FILE_CHUNK + 1}) {
        const std::string data = pattern(n, static_cast<std::uint32_t>(n) + 3);
        struct Case {
            std::uint64_t offset;
            std::size_t length;
            bool whole;
            int err;
        };
        for (const Case c : {Case{0, qav::WHOLE_FILE_MOST, true, 0}, Case{0, n, false, 0}, Case{0, n + 1, false, 0},
                             Case{0, n ? n - 1 : 0, false, n ? EFBIG : 0}, Case{0, n ? n - 1 : 0, true, n ? EFBIG : 0},
                             Case{1, n, false, ESPIPE}}) {
            int p[2];
            ASSERT_EQ(pipe(p), 0);
            // Written in pieces of odd sizes, so the reader meets short reads.
            std::thread writer([&] {
                for (std::size_t at = 0; at < n;) {
                    const std::size_t k = std::min<std::size_t>(n - at, 1000 + at % 7777);
                    const ssize_t w = write(p[1], data.data() + at, k);
                    if (w <= 0)
                        break;
                    at += static_cast<std::size_t>(w);
                }
                close(p[1]);
            });
            const int err = qav::read_bytes(p[0], c.offset, c.length, c.whole, b);
            close(p[0]);
            writer.join();
            const std::string got(reinterpret_cast<const char*>(b.data()), b.size());
            const std::string what = text(n) + " bytes, offset " + text(c.offset) + ", length " + text(c.length) +
                                     (c.whole ? ", whole" : "");
            EXPECT_EQ(err, c.err) << what;
            if (c.err == 0)
                EXPECT_EQ(got, data) << what << ": " << diff(got, data);
            else
                EXPECT_EQ(b.size(), 0u) << what;
        }
    }
    sigaction(SIGPIPE, &old, nullptr);

    // /dev/zero never ends: a named length is too little, and so is the bound.
    EXPECT_EQ(qav::read_file_bytes("/dev/zero", 0, 1000, false, b), EFBIG);
    EXPECT_EQ(qav::read_file_bytes("/dev/zero", 0, qav::WHOLE_FILE_MOST, true, b), EFBIG);
    EXPECT_EQ(b.size(), 0u);
}

// A FIFO by its name, as ooRexx cannot open one: the bytes its writer
// gives, binary and all; an offset on it fails without waiting for a writer.
TEST_F(FileBytes, FifoByName)
{
    const std::string path = dir + "/fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const std::string data = pattern(200000, 11) + std::string("\0\r\n\x1a", 4);
    std::thread writer([&] {
        const int fd = open(path.c_str(), O_WRONLY);
        if (fd >= 0) {
            std::size_t done = 0;
            qav::sys::write_all(fd, data.data(), data.size(), done);
            close(fd);
        }
    });
    // An offset is refused before the FIFO is opened: the writer waiting
    // in its open is not let in, and its bytes wait for the read.
    fakehost::state().variables["WHY"] = "stale";
    EXPECT_EQ(file_bytes({fakehost::arg(path), fakehost::arg("1"), fakehost::omitted(), fakehost::arg("WHY")}), "");
    EXPECT_EQ(fakehost::state().variables["WHY"], "Illegal seek");
    const std::string got = file_bytes({fakehost::arg(path)});
    writer.join();
    EXPECT_EQ(got, data) << diff(got, data);
}

// /dev/stdin is read from where standard input stands, the offset counted
// from there, and is left where the read ended.
TEST_F(FileBytes, StandardInputFromWhereItStands)
{
    const std::string data = pattern(5000, 5);
    const std::string path = make("in", data);
    const int saved = dup(0);
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(dup2(fd, 0), 0);
    close(fd);
    ASSERT_EQ(lseek(0, 3, SEEK_SET), 3);
    const std::string got = file_bytes({fakehost::arg("/dev/stdin"), fakehost::arg("2"), fakehost::arg("100")});
    const off_t at = lseek(0, 0, SEEK_CUR);
    dup2(saved, 0);
    close(saved);
    EXPECT_EQ(got, data.substr(5, 100)) << diff(got, data.substr(5, 100));
    EXPECT_EQ(at, 105);
}

// Every refusal and every failure, each with and without a variable for
// the reason.
TEST_F(FileBytes, RefusalsAndFailures)
{
    const std::string data = "0123456789abcdef";
    const std::string path = make("f", data);
    const std::string nul = path + std::string(1, '\0');
    const std::string omitted = "(omitted)";
    struct Case {
        std::string name;
        const char* offset;  // null: omitted
        const char* length;
        std::string want;  // the value, or rc=N
        std::string why;   // the reason, where the call is not refused
    };
    const std::vector<Case> cases = {
        {path, nullptr, nullptr, data, ""},
        {path, "1E1", nullptr, "abcdef", ""},
        {path, " +2 ", "2.0", "23", ""},
        {path, "", "", data, ""},
        {path, "x", nullptr, "rc=40", ""},
        {path, "-1", nullptr, "rc=40", ""},
        {path, "1.5", nullptr, "rc=40", ""},
        {path, "0", "ten", "rc=40", ""},
        {dir + "/none", nullptr, nullptr, "", "No such file or directory"},
        {"", nullptr, nullptr, "", "No such file or directory"},
        {omitted, nullptr, nullptr, "", "No such file or directory"},
        {nul, nullptr, nullptr, "", "No such file or directory"},
        {dir, nullptr, nullptr, "", "Is a directory"},
        {path + "/x", nullptr, nullptr, "", "Not a directory"},
        {std::string(5000, 'a'), nullptr, nullptr, "", "File name too long"},
    };
    for (const auto& c : cases) {
        const std::string shown = hex(c.name.substr(0, 40));
        const std::string offset = c.offset ? c.offset : "", length = c.length ? c.length : "";
        std::vector<fakehost::Arg> args = {c.name == omitted ? fakehost::omitted() : fakehost::arg(c.name),
                                           c.offset ? fakehost::arg(offset) : fakehost::omitted(),
                                           c.length ? fakehost::arg(length) : fakehost::omitted()};
        // Without a variable a failure is refused with 447.
        const bool fails = c.want.empty() && !c.why.empty();
        EXPECT_EQ(file_bytes(args), fails ? "rc=447" : c.want) << shown;
        args.push_back(fakehost::arg("WHY"));
        fakehost::state().variables["WHY"] = "stale";
        EXPECT_EQ(file_bytes(args), c.want) << shown << " with a variable";
        if (c.want.rfind("rc=", 0) != 0)
            EXPECT_EQ(fakehost::state().variables["WHY"], c.why) << shown;
        else
            EXPECT_EQ(fakehost::state().variables["WHY"], "stale") << shown << ": refused, so nothing is set";
    }
    EXPECT_EQ(file_bytes({}), "rc=443");
    for (const char* bad : {"9", ".X", "0abc"}) {
        fakehost::state().variables.clear();
        EXPECT_EQ(file_bytes({fakehost::arg(path), fakehost::omitted(), fakehost::omitted(), fakehost::arg(bad)}),
                  "rc=448")
            << bad;
    }
}

std::atomic<int> g_halts{0};
void on_halt(int) { ++g_halts; }

// An interrupt while a FIFO has no writer ends the wait: '' and the
// system's text, never a refusal, so the interpreter raises its halt.
TEST_F(FileBytes, InterruptEndsTheWait)
{
    const std::string path = dir + "/fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    struct sigaction sa = {}, old = {};
    sa.sa_handler = on_halt;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &sa, &old), 0);
    for (const bool named : {true, false}) {
        g_halts = 0;
        fakehost::state().variables["WHY"] = "stale";
        std::thread sender([] {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(getpid(), SIGINT);
        });
        std::vector<fakehost::Arg> args = {fakehost::arg(path)};
        if (named)
            args = {fakehost::arg(path), fakehost::omitted(), fakehost::omitted(), fakehost::arg("WHY")};
        const std::string got = file_bytes(args);
        sender.join();
        EXPECT_EQ(got, "") << (named ? "with" : "without") << " a variable";
        EXPECT_EQ(g_halts.load(), 1);
        EXPECT_EQ(fakehost::state().variables["WHY"], named ? "Interrupted system call" : "stale");
    }
    sigaction(SIGINT, &old, nullptr);
}

}  // namespace
