// QAVFileDigest and QAVFileBytes on Windows: files read as the bytes they
// hold (no CR LF translation, no end at Ctrl-Z), standard input likewise,
// the read-ahead thread, and the reasons a file is not read.
#include "../fakehost.h"
#include "../reference.h"

#include "rexx/qaventry.h"
#include "digest/qavbytes.h"
#include "digest/qavfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <io.h>
#include <string>
#include <thread>
#include <vector>

using fakehost::Result;

namespace {

struct Algo {
    const char* name;
    std::string (*ref)(const std::uint8_t*, std::size_t);
};
const Algo kAlgos[] = {{"MD5", ref::md5},        {"MD4", ref::md4},        {"SHA1", ref::sha1},
                       {"SHA-256", ref::sha256}, {"SHA-512", ref::sha512}};

std::string expected(const Algo& a, const std::string& s)
{
    return a.ref(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// QAVFileDigest(args...): the value, or "rc=N" for a refusal.
std::string file_digest(std::vector<fakehost::Arg> args)
{
    Result r(256);
    const qav::HostRet rc = QAVFileDigest("F", static_cast<qav::HostCount>(args.size()), args.data(), "Q", &r.rx);
    return rc == 0 ? r.value() : "rc=" + std::to_string(rc);
}
std::string file_digest(const std::string& path, const std::string& alg = "MD5")
{
    return file_digest({fakehost::arg(path), fakehost::arg(alg)});
}

// QAVFileBytes(args...): the value, or "rc=N" for a refusal.
std::string file_bytes(std::vector<fakehost::Arg> args)
{
    Result r(256);
    const qav::HostRet rc = QAVFileBytes("F", static_cast<qav::HostCount>(args.size()), args.data(), "Q", &r.rx);
    return rc == 0 ? r.value() : "rc=" + std::to_string(rc);
}

// Bytes text mode would change: CR LF pairs, lone CR and LF, Ctrl-Z.
std::string text_like(std::size_t n)
{
    static const char unit[] = "ab\r\ncd\n\r\x1a\0\r\r\n\x1a\x1a";
    std::string s;
    while (s.size() < n)
        s.append(unit, sizeof unit - 1);
    s.resize(n);
    return s;
}

class FileDigestWin : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakehost::reset();
        dir = std::filesystem::temp_directory_path() /
              ("qavfile-" + std::to_string(GetCurrentProcessId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string make(const std::string& name, const std::string& data)
    {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << data;
        return path;
    }
    std::filesystem::path dir;
};

// The last size is one the POSIX reader would split among threads for
// BLAKE3 and the CRCs; here, without pread, it is read in turn.
TEST_F(FileDigestWin, FilesOfEverySizeMatchTheReference)
{
    using qav::FILE_CHUNK, qav::READ_AHEAD_FROM;
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{55}, std::size_t{64}, FILE_CHUNK - 1,
                          FILE_CHUNK, FILE_CHUNK + 1, READ_AHEAD_FROM - 1, READ_AHEAD_FROM,
                          3 * READ_AHEAD_FROM + 5, static_cast<std::size_t>(qav::SPLIT_FROM) + 3 * qav::SEGMENT + 7}) {
        const auto v = ref::pattern(n, static_cast<std::uint32_t>(n));
        const std::string data(v.begin(), v.end());
        const std::string path = make("f" + std::to_string(n), data);
        for (const auto& a : kAlgos)
            EXPECT_EQ(file_digest(path, a.name), expected(a, data)) << a.name << " of " << n << " bytes";
    }
}

// In text mode the C runtime would drop the CR of each CR LF and stop at
// the first Ctrl-Z; the digest is of the bytes in the file. The large
// sizes go through the read-ahead thread.
// A name outside the ANSI code page, as a UTF-8 list gives it, is found
// through the wide-character open; a name that is not UTF-8 stays missing.
TEST_F(FileDigestWin, Utf8NamesOutsideTheCodePageAreFound)
{
    const std::string data = "utf-8 named";
    const std::filesystem::path wide = dir / std::filesystem::path(L"\u0436\u4e2d\U0001F600.txt");
    std::ofstream(wide, std::ios::binary) << data;
    const std::u8string u8 = wide.u8string();
    const std::string utf8(u8.begin(), u8.end());
    EXPECT_EQ(file_digest(utf8), expected(kAlgos[0], data)) << utf8;
    const std::string bad = (dir / "x").string() + "\xff\xfe.txt";
    EXPECT_EQ(file_digest({fakehost::arg(bad), fakehost::arg("MD5"), fakehost::arg("why")}), "");
    EXPECT_EQ(fakehost::state().variables["why"], "No such file or directory");
}

TEST_F(FileDigestWin, CarriageReturnsAndCtrlZAreBytesLikeAnyOther)
{
    const std::string cases[] = {
        "\r\n",
        "\x1a",
        "abc\x1a",
        "line1\r\nline2\r\n",
        "\x1a after a Ctrl-Z\r\n",
        text_like(qav::FILE_CHUNK + 3),
        text_like(2 * qav::READ_AHEAD_FROM + 1),
    };
    for (const auto& data : cases) {
        const std::string path = make("text", data);
        for (const auto& a : kAlgos)
            EXPECT_EQ(file_digest(path, a.name), expected(a, data)) << a.name << " of " << data.size() << " bytes";
    }
}

// QAVFileBytes hands back those bytes as they are, whole and from an
// offset; a pipe refuses an offset, as it cannot seek.
TEST_F(FileDigestWin, FileBytesAreTheBytesTheFileHolds)
{
    const std::string cases[] = {"\r\n", "\x1a", "line1\r\nline2\r\n\x1a after a Ctrl-Z\r\n", text_like(qav::FILE_CHUNK + 3)};
    for (const auto& data : cases) {
        const std::string path = make("text", data);
        EXPECT_EQ(file_bytes({fakehost::arg(path)}), data) << data.size() << " bytes";
        EXPECT_EQ(file_bytes({fakehost::arg(path), fakehost::arg("1"), fakehost::arg("3")}), data.substr(1, 3))
            << data.size() << " bytes";
    }
    int p[2];
    ASSERT_EQ(_pipe(p, 65536, _O_BINARY), 0);
    qav::Bytes b;
    EXPECT_EQ(qav::read_bytes(p[0], 1, 10, false, b), ESPIPE);
    _close(p[0]);
    _close(p[1]);
}

// /dev/stdin is read from where it stands, in binary whatever mode the
// interpreter left it in, and that mode is given back.
TEST_F(FileDigestWin, StandardInputIsReadAsBinaryAndKeepsItsMode)
{
    const std::string data = "x" + text_like(70000);
    int p[2];
    ASSERT_EQ(_pipe(p, 65536, _O_BINARY), 0);
    const int saved = _dup(0);
    ASSERT_EQ(_dup2(p[0], 0), 0);
    _close(p[0]);
    ASSERT_NE(_setmode(0, _O_TEXT), -1);
    std::thread writer([&] {
        for (std::size_t at = 0; at < data.size();) {
            const int k = _write(p[1], data.data() + at, static_cast<unsigned>(std::min<std::size_t>(4096, data.size() - at)));
            ASSERT_GT(k, 0);
            at += static_cast<std::size_t>(k);
        }
        _close(p[1]);
    });
    char x;
    ASSERT_EQ(_read(0, &x, 1), 1);  // already consumed: not part of the digest
    const std::string got = file_digest("/dev/stdin", "SHA-256");
    writer.join();
    const int mode = _setmode(0, _O_BINARY);
    _dup2(saved, 0);
    _close(saved);
    EXPECT_EQ(got, expected(kAlgos[3], data.substr(1)));
    EXPECT_EQ(mode, _O_TEXT) << "standard input's mode was not given back";
}

TEST_F(FileDigestWin, FailuresSetTheVariableToTheSystemsText)
{
    const std::string present = make("present", "abc");
    char buf[256];
    const std::string too_long = qav::error_text(ENAMETOOLONG, buf, sizeof buf);
    struct Case {
        std::string name;
        std::string why;  // "" when the file is read
    };
    const Case cases[] = {
        {(dir / "missing").string(), "No such file or directory"},
        {dir.string(), "Is a directory"},
        {"", "No such file or directory"},
        {present + std::string(1, '\0'), "No such file or directory"},
        {std::string(5000, 'a'), too_long},
        {present, ""},
    };
    for (const auto& c : cases) {
        fakehost::state().variables["WHY"] = "stale";
        const std::string got = file_digest({fakehost::arg(c.name), fakehost::arg("md5"), fakehost::arg("WHY")});
        EXPECT_EQ(fakehost::state().variables["WHY"], c.why) << c.name;
        EXPECT_EQ(got, c.why.empty() ? "900150983cd24fb0d6963f7d28e17f72" : "") << c.name;
        if (!c.why.empty()) {
            EXPECT_EQ(file_digest(c.name), "rc=447") << c.name;
        }
    }
}

TEST_F(FileDigestWin, ConcurrentCallsOnLargeFiles)
{
    const auto v = ref::pattern(3 * qav::READ_AHEAD_FROM + 11, 3);
    const std::string data(v.begin(), v.end());
    const std::string path = make("big", data);
    const std::string want = ref::sha1(v.data(), v.size());
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 3; ++i) {
                const qav::Algorithm& sha1 = *qav::find_algorithm("SHA", 3);
                std::uint8_t d[qav::MAX_DIGEST];
                char text[qav::MAX_TEXT];
                const int err = qav::digest_file(sha1, path.c_str(), d);
                qav::render(sha1.form, d, sha1.digest_size, text);
                if (err != 0 || std::string(text, sha1.text_size) != want)
                    ++wrong;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
