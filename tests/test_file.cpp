// QAVFileDigest as the host calls it, over regular files, pipes, FIFOs,
// /proc, standard input and the ways a file can fail to be read.
#include "fakehost.h"
#include "reference.h"

#include "rexx/qaventry.h"
#include "digest/qavfile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using fakehost::Result;

namespace {

struct Algo {
    std::string name;       // as the program names it
    std::string algorithm;  // the table's own name
};
// Every algorithm of the table, by a name a program may give it.
std::vector<Algo> all_algorithms()
{
    std::vector<Algo> out;
    for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a)
        out.push_back({a->names.aliases[0] != nullptr ? a->names.aliases[0] : a->names.name, a->names.name});
    return out;
}
const std::vector<Algo> kAlgos = all_algorithms();

std::string expected(const Algo& a, const std::string& s)
{
    return ref::by_name(a.algorithm, reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

std::string bytes(std::size_t n, std::uint32_t seed)
{
    auto v = ref::pattern(n, seed);
    return std::string(v.begin(), v.end());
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

class FileDigest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakehost::reset();
        char tmpl[] = "/tmp/qavfile.XXXXXX";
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

TEST_F(FileDigest, FilesOfEverySizeMatchOpenSSL)
{
    using qav::FILE_CHUNK, qav::READ_AHEAD_FROM;
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{55}, std::size_t{56}, std::size_t{64},
                          FILE_CHUNK - 1, FILE_CHUNK, FILE_CHUNK + 1, READ_AHEAD_FROM - 1, READ_AHEAD_FROM,
                          3 * READ_AHEAD_FROM + 5}) {
        const std::string data = bytes(n, static_cast<std::uint32_t>(n));
        const std::string path = make("f" + std::to_string(n), data);
        for (const auto& a : kAlgos)
            EXPECT_EQ(file_digest(path, a.name), expected(a, data)) << a.name << " of " << n << " bytes";
    }
}

std::atomic<int> g_alarms{0};
void on_alarm(int) { ++g_alarms; }

TEST_F(FileDigest, FifoWithShortAndInterruptedReads)
{
    const std::string path = dir + "/fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const std::string data = bytes(300000, 7);

    // SIGALRM every 100 us, without SA_RESTART, so blocked reads see EINTR.
    struct sigaction sa = {}, old = {};
    sa.sa_handler = on_alarm;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &sa, &old), 0);
    const itimerval every{{0, 100}, {0, 100}}, off{};

    std::thread writer([&] {
        sigset_t alrm;
        sigemptyset(&alrm);
        sigaddset(&alrm, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alrm, nullptr);
        const int fd = open(path.c_str(), O_WRONLY);
        std::mt19937 rng(5);
        for (std::size_t at = 0; at < data.size();) {
            const std::size_t k = std::min<std::size_t>(data.size() - at, 1 + rng() % 9000);
            ASSERT_EQ(write(fd, data.data() + at, k), static_cast<ssize_t>(k));
            at += k;
            usleep(rng() % 300);
        }
        close(fd);
    });
    g_alarms = 0;
    setitimer(ITIMER_REAL, &every, nullptr);
    const std::string got = file_digest(path, "SHA");
    setitimer(ITIMER_REAL, &off, nullptr);
    writer.join();
    sigaction(SIGALRM, &old, nullptr);
    EXPECT_EQ(got, ref::sha1(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    EXPECT_GT(g_alarms.load(), 0);
}

TEST_F(FileDigest, ProcFileHasTheBytesReadFromIt)
{
    std::ifstream in("/proc/version", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(file_digest("/proc/version"), expected(kAlgos[0], text));
}

TEST_F(FileDigest, DevStdinReadsStandardInputFromWhereItStands)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const int saved = dup(0);
    ASSERT_EQ(dup2(p[0], 0), 0);
    close(p[0]);
    std::thread writer([&] {
        ASSERT_EQ(write(p[1], "xabc", 4), 4);
        close(p[1]);
    });
    char x;
    ASSERT_EQ(read(0, &x, 1), 1);  // already consumed: not part of the digest
    const std::string got = file_digest("/dev/stdin", "MD4");
    writer.join();
    dup2(saved, 0);
    close(saved);
    EXPECT_EQ(got, "a448017aaf21d8525fc10ae87aa6729d");
}

TEST_F(FileDigest, FailuresSetTheVariableToTheSystemsText)
{
    const std::string present = make("present", "abc");
    struct Case {
        std::string name;
        const char* why;  // "" when the file is read
    };
    const Case cases[] = {
        {dir + "/missing", "No such file or directory"},
        {dir, "Is a directory"},
        {present + "/under", "Not a directory"},
        {"", "No such file or directory"},
        {std::string(present.c_str(), present.size()) + std::string(1, '\0'), "No such file or directory"},
        {std::string(5000, 'a'), "File name too long"},
        {present, ""},
    };
    for (const auto& c : cases) {
        fakehost::state().variables["WHY"] = "stale";
        const std::string got = file_digest({fakehost::arg(c.name), fakehost::arg("md5"), fakehost::arg("WHY")});
        EXPECT_EQ(fakehost::state().variables["WHY"], c.why) << c.name;
        EXPECT_EQ(got, *c.why ? "" : "900150983cd24fb0d6963f7d28e17f72") << c.name;
        // Without a variable a failure is a refused call.
        if (*c.why) {
            EXPECT_EQ(file_digest(c.name), "rc=447") << c.name;
        }
    }
    // An omitted first argument is an empty name.
    EXPECT_EQ(file_digest({fakehost::omitted(), fakehost::omitted(), fakehost::arg("V")}), "");
    EXPECT_EQ(fakehost::state().variables["V"], "No such file or directory");
}

TEST_F(FileDigest, RefusedCalls)
{
    const std::string present = make("present", "abc");
    EXPECT_EQ(file_digest(std::vector<fakehost::Arg>{}), "rc=443");
    EXPECT_EQ(file_digest(present, "MD6"), "rc=446");
    // A variable the host will not set, on failure and on success alike.
    fakehost::state().refuse_variables = true;
    EXPECT_EQ(file_digest({fakehost::arg(dir + "/missing"), fakehost::omitted(), fakehost::arg("1x")}), "rc=448");
    EXPECT_EQ(file_digest({fakehost::arg(present), fakehost::omitted(), fakehost::arg("1x")}), "rc=448");
    // An empty variable name is no variable.
    EXPECT_EQ(file_digest({fakehost::arg(present), fakehost::omitted(), fakehost::arg("")}),
              "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(FileDigest, UnreadableFileIsPermissionDenied)
{
    const std::string path = make("secret", "abc");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    if (geteuid() != 0) {
        std::uint8_t d[qav::MAX_DIGEST];
        EXPECT_EQ(qav::digest_file(*qav::find_algorithm("MD5", 3), path.c_str(), d), EACCES);
        return;
    }
    // Root reads anything: the check runs in a child that is nobody.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(77);
        std::uint8_t d[qav::MAX_DIGEST];
        _exit(qav::digest_file(*qav::find_algorithm("MD5", 3), path.c_str(), d) == EACCES ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot become user nobody here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an unreadable file was not Permission denied";
    char buf[128];
    EXPECT_STREQ(qav::error_text(EACCES, buf, sizeof buf), "Permission denied");
}

TEST_F(FileDigest, ConcurrentCallsOnLargeFiles)
{
    const std::string data = bytes(3 * qav::READ_AHEAD_FROM + 11, 3);
    const std::string path = make("big", data);
    const std::string want = ref::sha1(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    const qav::Algorithm& sha1 = *qav::find_algorithm("SHA", 3);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 3; ++i) {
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
