// QAVFileDigest as the host calls it, over regular files, pipes, FIFOs,
// /proc, standard input and the ways a file can fail to be read.
#include "fakehost.h"
#include "reference.h"

#include "rexx/qaventry.h"
#include "digest/qavfile.h"
#include "digest/qavpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sched.h>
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
    using qav::FILE_CHUNK, qav::READ_AHEAD_FROM, qav::SMALL_FILE;
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{55}, std::size_t{56}, std::size_t{64},
                          SMALL_FILE - 1, SMALL_FILE, SMALL_FILE + 1, FILE_CHUNK - 1, FILE_CHUNK, FILE_CHUNK + 1, READ_AHEAD_FROM - 1, READ_AHEAD_FROM,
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

// Entries of a /proc directory: the process's descriptors or threads.
int entries(const char* dir)
{
    DIR* d = opendir(dir);
    if (d == nullptr)
        return -1;
    int n = 0;
    while (const dirent* e = readdir(d))
        n += e->d_name[0] != '.';
    closedir(d);
    return n;
}

std::atomic<int> g_halts{0};
void on_halt(int) { ++g_halts; }

// Sends sig to the process after `after`, from a thread that takes no
// signals, so the caller's thread is the one it can go to.
std::thread signal_later(int sig, std::chrono::milliseconds after)
{
    return std::thread([sig, after] {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        std::this_thread::sleep_for(after);
        kill(getpid(), sig);
    });
}

bool same_mask(const sigset_t& a, const sigset_t& b)
{
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&a, sig) != sigismember(&b, sig))
            return false;
    return true;
}

// SIGINT, SIGTERM and SIGHUP, caught as Regina (SA_RESTART) and ooRexx
// (without) catch them, end digest_fd on what has no end or no data, on
// each way of reading: a character device, an empty pipe held open, a
// large regular file (read ahead, or, for BLAKE3 and CRC, in segments on
// four threads). The handler runs once, before the call returns; the
// mask, descriptors and threads are as they were.
TEST_F(FileDigest, HaltSignalsEndTheReadAndLeaveTheMaskAsItWas)
{
    const std::string sparse = dir + "/sparse";
    ASSERT_EQ(truncate(make("sparse", "").c_str(), off_t{64} << 30), 0);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const qav::Algorithm& md5 = *qav::find_algorithm("MD5", 3);
    const qav::Algorithm& blake3 = *qav::find_algorithm("BLAKE3", 6);
    const qav::Algorithm& crc = *qav::find_algorithm("CRC", 3);
    struct Source {
        const char* what;
        int fd;
        const qav::Algorithm& algo;
    };
    const int zero = open("/dev/zero", O_RDONLY | O_CLOEXEC);
    const int big = open(sparse.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zero, 0);
    ASSERT_GE(big, 0);
    // BLAKE3 and CRC: the file in segments on every core.
    const Source sources[] = {{"/dev/zero", zero, md5},
                              {"an empty pipe", p[0], md5},
                              {"a 64 GiB sparse file", big, md5},
                              {"a 64 GiB sparse file of BLAKE3", big, blake3},
                              {"a 64 GiB sparse file of CRC", big, crc}};
    // ThreadSanitizer starts a thread of its own with the first thread:
    // counted before the first case's baseline.
    std::thread([] {}).join();
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        for (const int flags : {SA_RESTART, 0})
            for (const auto& src : sources) {
                const std::string what = std::string(src.what) + ", " + strsignal(sig) +
                                         (flags != 0 ? ", SA_RESTART" : "");
                struct sigaction sa = {}, old = {};
                sa.sa_handler = on_halt;
                sa.sa_flags = flags;
                sigemptyset(&sa.sa_mask);
                ASSERT_EQ(sigaction(sig, &sa, &old), 0);
                sigset_t before, after;
                pthread_sigmask(SIG_SETMASK, nullptr, &before);
                const int fds = entries("/proc/self/fd"), tasks = entries("/proc/self/task");
                g_halts = 0;
                std::thread sender = signal_later(sig, std::chrono::milliseconds(100));
                std::uint8_t d[qav::MAX_DIGEST];
                const auto t0 = std::chrono::steady_clock::now();
                const int err = qav::digest_fd(src.algo, src.fd, d, 0, src.algo.split != nullptr ? 4 : 0);
                const auto took = std::chrono::steady_clock::now() - t0;
                sender.join();
                pthread_sigmask(SIG_SETMASK, nullptr, &after);
                // Read after a call ThreadSanitizer intercepts: it runs a
                // handler at such a call, not when the kernel delivers.
                const int halts = g_halts.load();
                sigaction(sig, &old, nullptr);
                EXPECT_EQ(err, EINTR) << what;
                EXPECT_EQ(halts, 1) << what << ": the caller's handler did not run once";
                EXPECT_TRUE(same_mask(before, after)) << what;
                EXPECT_EQ(entries("/proc/self/fd"), fds) << what;
                // Under an emulator a joined thread's task can linger a moment,
                // after the call or in the count before it; a thread left
                // running would not go.
                for (int i = 0; i < 100 && entries("/proc/self/task") > tasks; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                EXPECT_LE(entries("/proc/self/task"), tasks) << what;
                // Not a timing test: only that it ended long before the read would.
                EXPECT_LT(took, std::chrono::seconds(10)) << what;
                lseek(big, 0, SEEK_SET);
            }
    close(zero);
    close(big);
    close(p[0]);
    close(p[1]);
}

// Other signals, an ignored SIGHUP (nohup's) and a SIGINT the caller has
// blocked itself do not end the read: the digest of a pipe fed in pieces
// is right, and the blocked SIGINT is still the caller's, pending.
TEST_F(FileDigest, SignalsThatDoNotHaltLeaveTheDigestRight)
{
    struct sigaction ign = {}, usr = {}, old_hup = {}, old_usr = {};
    ign.sa_handler = SIG_IGN;
    usr.sa_handler = on_alarm;  // no SA_RESTART: reads and waits see EINTR
    sigemptyset(&ign.sa_mask);
    sigemptyset(&usr.sa_mask);
    ASSERT_EQ(sigaction(SIGHUP, &ign, &old_hup), 0);
    ASSERT_EQ(sigaction(SIGUSR1, &usr, &old_usr), 0);
    sigset_t intr, before;
    sigemptyset(&intr);
    sigaddset(&intr, SIGINT);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &intr, &before), 0);

    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const std::string data = bytes(200000, 11);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        for (std::size_t at = 0; at < data.size(); at += 20000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            for (const int sig : {SIGHUP, SIGUSR1, SIGINT})
                kill(getpid(), sig);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(write(p[1], data.data() + at, 20000), 20000);
        }
        close(p[1]);
        done = true;
    });
    g_alarms = 0;
    std::uint8_t d[qav::MAX_DIGEST];
    const qav::Algorithm& sha1 = *qav::find_algorithm("SHA", 3);
    const int err = qav::digest_fd(sha1, p[0], d);
    writer.join();
    close(p[0]);
    sigset_t pending;
    sigpending(&pending);
    const bool intr_pending = sigismember(&pending, SIGINT) == 1;
    // Take the SIGINT back before the mask is.
    if (intr_pending) {
        const timespec now = {0, 0};
        sigtimedwait(&intr, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGHUP, &old_hup, nullptr);
    sigaction(SIGUSR1, &old_usr, nullptr);
    ASSERT_EQ(err, 0);
    char text[qav::MAX_TEXT];
    qav::render(sha1.form, d, sha1.digest_size, text);
    EXPECT_EQ(std::string(text, sha1.text_size),
              ref::sha1(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    EXPECT_GT(g_alarms.load(), 0);
    EXPECT_TRUE(intr_pending);
}

// QAVFileDigest of a FIFO no writer has opened waits for one, as open()
// would, and then digests what it writes.
TEST_F(FileDigest, FifoOpenedBeforeItsWriterWaitsForIt)
{
    const std::string path = dir + "/fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int fd = open(path.c_str(), O_WRONLY);
        ASSERT_EQ(write(fd, "abc", 3), 3);
        close(fd);
    });
    EXPECT_EQ(file_digest(path), "900150983cd24fb0d6963f7d28e17f72");
    writer.join();
    // A writer that opens and closes without a byte: the empty digest.
    std::thread none([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        close(open(path.c_str(), O_WRONLY));
    });
    EXPECT_EQ(file_digest(path), "d41d8cd98f00b204e9800998ecf8427e");
    none.join();
}

// An interrupted QAVFileDigest gives '' and the system's text, and is not
// a refused call without a variable: the halt is the interpreter's to raise.
TEST_F(FileDigest, InterruptedCallGivesTheEmptyString)
{
    struct sigaction sa = {}, old = {};
    sa.sa_handler = on_halt;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &sa, &old), 0);
    for (const bool named : {true, false}) {
        g_halts = 0;
        fakehost::state().variables["WHY"] = "stale";
        std::thread sender = signal_later(SIGINT, std::chrono::milliseconds(100));
        const std::string got = named ? file_digest({fakehost::arg("/dev/zero"), fakehost::arg("md5"), fakehost::arg("WHY")})
                                      : file_digest("/dev/zero");
        sender.join();
        EXPECT_EQ(got, "") << (named ? "with" : "without") << " a variable";
        EXPECT_EQ(g_halts.load(), 1);
        EXPECT_EQ(fakehost::state().variables["WHY"], named ? "Interrupted system call" : "stale");
    }
    sigaction(SIGINT, &old, nullptr);
}

}  // namespace

#if defined(__linux__)
// On one processor a large file is read on the caller's thread alone, with
// the same digest: a reader thread would only take turns with it there.
// The threads are counted while a 64 GiB sparse file is read, until a
// SIGINT ends the read; on more processors the count shows the reader.
TEST_F(FileDigest, OneProcessorReadsALargeFileWithoutAThread)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    const std::string sparse = make("sparse", "");
    ASSERT_EQ(truncate(sparse.c_str(), off_t{64} << 30), 0);
    const std::string data = bytes((3 << 20) + 5, 9);
    const std::string big = make("big", data);
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
    struct sigaction sa = {}, old = {};
    sa.sa_handler = on_halt;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &sa, &old), 0);
    std::thread([] {}).join();  // ThreadSanitizer's own thread, before the count
    // The most threads seen while the sparse file is read.
    const auto threads_while_reading = [&] {
        std::atomic<bool> over{false};
        std::atomic<int> most{0};
        std::thread watcher([&] {
            sigset_t sigs;
            sigfillset(&sigs);
            pthread_sigmask(SIG_BLOCK, &sigs, nullptr);
            const auto t0 = std::chrono::steady_clock::now();
            bool sent = false;
            while (!over.load()) {
                most = std::max(most.load(), entries("/proc/self/task"));
                if (!sent && std::chrono::steady_clock::now() - t0 > std::chrono::milliseconds(200)) {
                    kill(getpid(), SIGINT);
                    sent = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const int fd = open(sparse.c_str(), O_RDONLY | O_CLOEXEC);
        std::uint8_t d[qav::MAX_DIGEST];
        g_halts = 0;
        const int err = qav::digest_fd(*qav::find_algorithm("SHA256", 6), fd, d);
        over = true;
        watcher.join();
        close(fd);
        EXPECT_EQ(err, EINTR);
        EXPECT_EQ(g_halts.load(), 1);
        return most.load();
    };
    const int tasks = entries("/proc/self/task") + 1;  // and the watcher
    for (const bool pinned : {true, false}) {
        if (!pinned && CPU_COUNT(&all) < 2)
            continue;
        ASSERT_EQ(sched_setaffinity(0, sizeof(pinned ? one : all), pinned ? &one : &all), 0);
        SCOPED_TRACE(pinned ? "one processor" : "every processor");
        EXPECT_EQ(qav::processors(), pinned ? 1u : static_cast<unsigned>(CPU_COUNT(&all)));
        for (const char* alg : {"MD5", "SHA256"})
            EXPECT_EQ(file_digest(big, alg), ref::by_name(alg, p, data.size())) << alg;
        EXPECT_EQ(threads_while_reading(), pinned ? tasks : tasks + 1);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    sigaction(SIGINT, &old, nullptr);
}
#endif
