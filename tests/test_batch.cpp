// QAVDigestFiles as the host calls it: the same answers as QAVFileDigest
// file by file, in the order of the names, whatever the number of
// threads; standard input and FIFOs read in their place; the stems it
// refuses.
#include "fakehost.h"
#include "reference.h"

#include "digest/qavbatch.h"
#include "digest/qavfile.h"
#include "digest/qavlanes.h"
#include "rexx/qaventry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using fakehost::arg;
using fakehost::Result;

namespace {

std::string call(fakehost::EntryFn fn, std::vector<fakehost::Arg> args)
{
    Result r(256);
    const qav::HostRet rc = fn("F", static_cast<qav::HostCount>(args.size()), args.data(), "Q", &r.rx);
    return rc == 0 ? r.value() : "rc=" + std::to_string(rc);
}

// What QAVFileDigest gives for one file: its digest, or '' and the reason.
struct One {
    std::string sum, reason;
};
One file_digest(const std::string& path, const std::string& alg, const std::string& form = "")
{
    const std::string var = "WHY";
    One o;
    o.sum = call(QAVFileDigest, {arg(path), arg(alg), arg(var), arg(form)});
    o.reason = fakehost::state().variables[var];
    return o;
}

std::size_t open_fds()
{
    std::size_t n = 0;
    DIR* d = opendir("/proc/self/fd");
    for (dirent* e; d != nullptr && (e = readdir(d)) != nullptr;)
        n += e->d_name[0] != '.';
    if (d != nullptr)
        closedir(d);
    return n;
}

class DigestFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakehost::reset();
        char tmpl[] = "/tmp/qavbatch.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }

    std::string file(const std::string& name, std::size_t size, std::uint32_t seed)
    {
        const std::string path = dir + "/" + name;
        const auto bytes = ref::pattern(size, seed);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // names.0 and names.i as a program sets them.
    void names(const std::vector<std::string>& list)
    {
        auto& v = fakehost::state().variables;
        v["NAMES.0"] = std::to_string(list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            v["NAMES." + std::to_string(i + 1)] = list[i];
    }
    std::string batch(const std::string& alg, const std::string& threads, bool reasons = true,
                      const std::string& form = "")
    {
        std::vector<fakehost::Arg> args = {arg(n_), arg(s_), arg(alg), reasons ? arg(r_) : fakehost::omitted(),
                                           arg(form), arg(threads)};
        return call(QAVDigestFiles, args);
    }
    std::string var(const std::string& name) { return fakehost::state().variables[name]; }

    std::string dir;
    const std::string n_ = "names", s_ = "Sums.", r_ = "why";
};

// Every kind of name in one list, against QAVFileDigest one by one, on
// one thread, on a few and on more than there are files.
TEST_F(DigestFiles, SameAnswersAsFileDigestInTheOrderOfTheNames)
{
    std::vector<std::string> list = {
        file("empty", 0, 1),       file("one", 1, 2),         file("block", 64, 3),   dir,
        dir + "/missing",          file("big", (1 << 21) + 7, 4), std::string("bad\0name", 8),
        file("odd", 1000, 5),      "",
        // A regular file whose size says 0 and whose bytes come all the same.
        "/proc/version",
    };
    for (int i = 0; i < 40; ++i)
        list.push_back(file("f" + std::to_string(i), static_cast<std::size_t>(i * 131), 10 + i));
    const std::size_t fds = open_fds();
    const std::pair<std::string, std::string> cases[] = {
        {"MD5", ""},    {"SHA", ""},          {"SHA", "hex"},         {"SHA256", "base64"},
        {"BLAKE3", ""}, {"CRC", ""},          {"SHAKE128-512", "HEX"}, {"BLAKE2b-160", "binary"},
    };
    for (const auto& [alg, form] : cases) {
        std::vector<One> want;
        for (const auto& p : list)
            want.push_back(file_digest(p, alg, form));
        std::size_t failed = 0;
        for (const auto& w : want)
            failed += w.sum.empty();
        ASSERT_EQ(failed, 4u) << alg;  // the directory, the missing file, the NUL and the empty name
        for (const std::string threads : {"1", "3", "64"}) {
            fakehost::reset();
            names(list);
            ASSERT_EQ(batch(alg, threads, true, form), std::to_string(failed)) << alg << " on " << threads;
            ASSERT_EQ(var("SUMS.0"), std::to_string(list.size()));
            for (std::size_t i = 0; i < list.size(); ++i) {
                ASSERT_EQ(var("SUMS." + std::to_string(i + 1)), want[i].sum) << alg << " " << list[i];
                ASSERT_EQ(var("WHY." + std::to_string(i + 1)), want[i].reason) << alg << " " << list[i];
            }
        }
    }
    EXPECT_EQ(var("WHY.4"), "Is a directory");
    EXPECT_EQ(var("WHY.5"), "No such file or directory");
    EXPECT_EQ(open_fds(), fds) << "a descriptor left open";
}

// Standard input twice, as md5sum - - reads it: all of it for the first,
// nothing for the second; and a FIFO between files whose writer waits
// for its reader, read in its place.
TEST_F(DigestFiles, StandardInputAndFifoReadInTheirPlace)
{
    const std::string in = file("stdin", 5000, 7), fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto content = ref::pattern(3000, 8);
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        close(fd);
    });
    std::vector<std::string> list;
    std::vector<std::vector<std::uint8_t>> want;
    for (int i = 0; i < 30; ++i) {
        list.push_back(file("a" + std::to_string(i), 70000, 20 + i));
        want.push_back(ref::pattern(70000, 20 + i));
    }
    const auto put = [&](std::size_t at, const std::string& name, std::vector<std::uint8_t> bytes) {
        list.insert(list.begin() + static_cast<long>(at), name);
        want.insert(want.begin() + static_cast<long>(at), std::move(bytes));
    };
    put(3, "/dev/stdin", ref::pattern(5000, 7));
    put(10, fifo, content);
    put(20, "/dev/stdin", {});
    const int saved = dup(0);
    const int fd = open(in.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(dup2(fd, 0), 0);
    close(fd);
    names(list);
    const std::string rc = batch("SHA256", "8");
    dup2(saved, 0);
    close(saved);
    writer.join();
    ASSERT_EQ(rc, "0");
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(var("SUMS." + std::to_string(i + 1)), ref::by_name("SHA256", want[i].data(), want[i].size()))
            << list[i];
}

// Many more files than slots: each result where its name was.
TEST_F(DigestFiles, ManyFilesKeepTheirOrder)
{
    std::vector<std::string> list;
    for (int i = 0; i < 2000; ++i)
        list.push_back(file("m" + std::to_string(i), static_cast<std::size_t>(i % 300), static_cast<std::uint32_t>(i)));
    names(list);
    ASSERT_EQ(batch("MD5", "15", false), "0");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto b = ref::pattern(i % 300, static_cast<std::uint32_t>(i));
        ASSERT_EQ(var("SUMS." + std::to_string(i + 1)), ref::md5(b.data(), b.size())) << i;
    }
    EXPECT_EQ(fakehost::state().variables.count("WHY.1"), 0u);
}

// The size of this process's table of descriptors, from the kernel.
std::size_t fd_table_size()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("FDSize:", 0) == 0)
            return std::stoul(line.substr(7));
    return 0;
}

// The table is grown once, before the workers start, to hold every file
// they may have open: grown by them, each doubling would wait for the
// kernel's RCU grace period while the other threads run. In a child, so
// that the table starts small.
TEST_F(DigestFiles, TheDescriptorTableIsGrownBeforeTheWorkersStart)
{
    std::vector<std::string> list;
    for (int i = 0; i < 40; ++i)
        list.push_back(file("g" + std::to_string(i), 3000, static_cast<std::uint32_t>(i)));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::size_t before = open_fds();
        if (fd_table_size() >= 1024)
            _exit(4);
        // Within the limit on descriptors, and nothing left open.
        const rlimit low{static_cast<rlim_t>(before + 20), static_cast<rlim_t>(2048)};
        if (setrlimit(RLIMIT_NOFILE, &low) != 0)
            _exit(3);
        qav::sys::reserve_descriptors(5000);
        if (open_fds() != before || fd_table_size() >= 1024)
            _exit(1);
        const rlimit high{static_cast<rlim_t>(2048), static_cast<rlim_t>(2048)};
        if (setrlimit(RLIMIT_NOFILE, &high) != 0)
            _exit(3);
        qav::sys::reserve_descriptors(1100);
        if (open_fds() != before || fd_table_size() < 1100)
            _exit(1);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the table or the open descriptors not as they should be, 3: no limit could "
                                         "be set, 4: the table was large from the start";

    // A batch makes room for its workers' lanes before they open a file.
    const qav::Algorithm& md5 = *qav::find_algorithm("MD5", 3);
    const std::size_t want = 12 * std::max<std::size_t>(qav::lane_count(md5), 1);
    const pid_t batcher = fork();
    ASSERT_GE(batcher, 0);
    if (batcher == 0) {
        names(list);
        if (batch("MD5", "12", false) != "0")
            _exit(1);
        _exit(fd_table_size() >= want ? 0 : 2);
    }
    ASSERT_EQ(waitpid(batcher, &status, 0), batcher);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a file failed, 2: a table of fewer than " << want << " descriptors";
}

// A process allowed few descriptors, fewer than the workers' lanes would
// hold: every file still gets its digest.
TEST_F(DigestFiles, FewDescriptorsStillGiveEveryDigest)
{
    std::vector<std::string> list;
    for (int i = 0; i < 600; ++i)
        list.push_back(file("d" + std::to_string(i), static_cast<std::size_t>(i * 37 % 5000), static_cast<std::uint32_t>(i)));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit lim{static_cast<rlim_t>(open_fds() + 12), static_cast<rlim_t>(open_fds() + 12)};
        if (setrlimit(RLIMIT_NOFILE, &lim) != 0)
            _exit(3);
        // One thread's lanes hold many files too.
        for (const std::string threads : {"8", "1"}) {
            fakehost::reset();
            names(list);
            if (batch("MD5", threads, false) != "0")
                _exit(1);
            for (std::size_t i = 0; i < list.size(); ++i) {
                const auto b = ref::pattern(i * 37 % 5000, static_cast<std::uint32_t>(i));
                if (var("SUMS." + std::to_string(i + 1)) != ref::md5(b.data(), b.size()))
                    _exit(2);
            }
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a file failed, 2: a wrong digest, 3: no limit could be set";
}

// With every descriptor taken, nothing the batch does frees one: each
// file fails with "Too many open files" at once, on one thread or many,
// where it used to be tried again for some 2 seconds a file.
TEST_F(DigestFiles, NoDescriptorFreeFailsEachFileAtOnce)
{
#if defined(QAV_SANITIZED)
    GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own (UBSan's check of a virtual call opens a pipe)";
#endif
    std::vector<std::string> list;
    for (int i = 0; i < 10; ++i)
        list.push_back(file("n" + std::to_string(i), 100, static_cast<std::uint32_t>(i)));
    names(list);
    auto& vars = fakehost::state().variables;
    const std::string alg = "MD5", why = r_;
    const std::string thread_counts[] = {"1", "2", "8"};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit lim{static_cast<rlim_t>(open_fds() + 8), static_cast<rlim_t>(open_fds() + 8)};
        if (setrlimit(RLIMIT_NOFILE, &lim) != 0)
            _exit(3);
        while (open("/dev/null", O_RDONLY) >= 0) {
        }
        for (const std::string& threads : thread_counts) {
            const auto t0 = std::chrono::steady_clock::now();
            fakehost::Arg args[] = {arg(n_), arg(s_), arg(alg), arg(why), fakehost::omitted(), arg(threads)};
            fakehost::Result r(64);
            if (QAVDigestFiles("F", 6, args, "Q", &r.rx) != 0 || r.value() != "10")
                _exit(1);
            // Far below the 20 s of the retries, far above a loaded machine's delay.
            if (std::chrono::steady_clock::now() - t0 > std::chrono::seconds(2))
                _exit(4);
            for (std::size_t i = 1; i <= list.size(); ++i)
                if (vars["WHY." + std::to_string(i)] != "Too many open files")
                    _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not every file failed, 2: another reason, 3: no limit could be set, "
                                         "4: it took more than 2 s";
}

// What is refused, with nothing set: no names.0, one that is no whole
// number, a missing names.i; an unknown algorithm; a thread count that is
// no whole number from 1 on; too few arguments.
TEST_F(DigestFiles, BadStemsAndArgumentsAreRefusedBeforeAnyResult)
{
    const std::string f = file("x", 10, 1);
    struct Case {
        std::vector<std::pair<std::string, std::string>> vars;
        std::string alg, threads, rc, form = "";
    };
    const std::vector<Case> cases = {
        {{}, "MD5", "2", "rc=451"},
        {{{"NAMES.0", "two"}}, "MD5", "2", "rc=451"},
        {{{"NAMES.0", "-1"}}, "MD5", "2", "rc=451"},
        {{{"NAMES.0", "1.5"}}, "MD5", "2", "rc=451"},
        {{{"NAMES.0", "3"}, {"NAMES.1", f}, {"NAMES.3", f}}, "MD5", "2", "rc=451"},
        {{{"NAMES.0", "1"}, {"NAMES.1", f}}, "MD6", "2", "rc=446"},
        {{{"NAMES.0", "1"}, {"NAMES.1", f}}, "MD5", "0", "rc=40"},
        {{{"NAMES.0", "1"}, {"NAMES.1", f}}, "MD5", "many", "rc=40"},
        {{{"NAMES.0", "1"}, {"NAMES.1", f}}, "MD5", "2", "rc=450", "Hex"},
        {{{"NAMES.0", " 1 "}, {"NAMES.1", f}}, "MD5", "", "0"},
        {{{"NAMES.0", "0"}}, "MD5", "2", "0"},
    };
    for (const Case& c : cases) {
        fakehost::reset();
        for (const auto& [k, v] : c.vars)
            fakehost::state().variables[k] = v;
        const std::size_t before = fakehost::state().variables.size();
        EXPECT_EQ(batch(c.alg, c.threads, true, c.form), c.rc) << c.alg << " " << c.threads;
        if (c.rc != "0") {
            EXPECT_EQ(fakehost::state().variables.size(), before) << "a variable set by a refused call";
        }
    }
    EXPECT_EQ(call(QAVDigestFiles, {arg("names")}), "rc=443");
    // A host that takes no variables: never a success.
    fakehost::reset();
    names({f});
    fakehost::state().refuse_variables = true;
    EXPECT_NE(batch("MD5", "2"), "0");
}

// digest_batch as QAVDigestFiles calls it: every result as it comes, in
// hex or as an errno, and whether they came in the order of the names.
class Recorder final : public qav::BatchCaller {
public:
    Recorder(const std::vector<std::string>& paths, std::size_t digest_size, std::size_t stop_after = SIZE_MAX)
        : paths_(paths), size_(digest_size), stop_after_(stop_after)
    {
    }
    int name(std::size_t i, char* path, std::size_t size) noexcept override
    {
        std::snprintf(path, size, "%s", paths_[i].c_str());
        return 0;
    }
    bool result(std::size_t i, int err, const std::uint8_t* digest) noexcept override
    {
        in_order = in_order && i == got.size();
        got.push_back(err != 0 ? "errno " + std::to_string(err) : ref::hex_text(digest, size_));
        return got.size() < stop_after_;
    }
    std::vector<std::string> got;
    bool in_order = true;

private:
    const std::vector<std::string>& paths_;
    std::size_t size_, stop_after_;
};

std::atomic<int> g_halts{0};
void on_halt(int) { ++g_halts; }

// On one thread the lanes take many files at once, among names the
// caller's thread reads in their place (standard input twice: all of it,
// then nothing; a FIFO whose writer waits for its reader) and names that
// fail, with the ring wrapping many times; each algorithm with lanes, and
// one without, against the reference.
TEST_F(DigestFiles, OneThreadLanesAmongEveryKindOfName)
{
    const std::size_t sizes[] = {0,     1,     55,    56,    63,    64,    65,     127,         128,
                                 129,   1000,  4095,  4096,  65535, 65536, 65537,  131072 + 13, (1 << 20) + 3,
                                 70000, 200003};
    std::vector<std::string> list;
    std::vector<std::vector<std::uint8_t>> bytes;  // empty for a name that fails
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto in_bytes = ref::pattern(5000, 7), fifo_bytes = ref::pattern(3000, 8);
    const std::string in = file("stdin", in_bytes.size(), 7);
    std::vector<std::size_t> fails;
    for (std::size_t k = 0; k < 150; ++k) {
        const std::size_t size = sizes[(k * 7) % std::size(sizes)];
        list.push_back(file("l" + std::to_string(k), size, static_cast<std::uint32_t>(100 + k)));
        bytes.push_back(ref::pattern(size, static_cast<std::uint32_t>(100 + k)));
        const auto put = [&](const std::string& name, std::vector<std::uint8_t> b, bool fails_here = false) {
            if (fails_here)
                fails.push_back(list.size());
            list.push_back(name);
            bytes.push_back(std::move(b));
        };
        if (k == 5)
            put("/dev/stdin", in_bytes);
        if (k == 60)
            put(fifo, fifo_bytes);
        if (k == 61)
            put("/dev/stdin", {});
        if (k % 23 == 3)
            put(dir + "/missing" + std::to_string(k), {}, true);
        if (k == 90)
            put(dir, {}, true);
    }
    for (const char* alg : {"MD5", "SHA", "SHA256", "SHA224", "SHA512"}) {
        SCOPED_TRACE(alg);
        const qav::Algorithm& a = *qav::find_algorithm(alg, std::strlen(alg));
        std::thread writer([&] {
            const int fd = open(fifo.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, fifo_bytes.data(), fifo_bytes.size()), static_cast<ssize_t>(fifo_bytes.size()));
            close(fd);
        });
        const std::size_t fds = open_fds();
        const int saved = dup(0), fd = open(in.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(dup2(fd, 0), 0);
        close(fd);
        Recorder rec(list, a.digest_size);
        std::size_t done = 0;
        const std::size_t failed = qav::digest_batch(a, 0, list.size(), rec, 1, done);
        dup2(saved, 0);
        close(saved);
        writer.join();
        EXPECT_EQ(open_fds(), fds) << "a descriptor left open";
        EXPECT_EQ(failed, fails.size());
        ASSERT_EQ(done, list.size());
        ASSERT_EQ(rec.got.size(), list.size());
        EXPECT_TRUE(rec.in_order);
        for (std::size_t i = 0, f = 0; i < list.size(); ++i) {
            if (f < fails.size() && fails[f] == i) {
                ++f;
                EXPECT_EQ(rec.got[i], "errno " + std::to_string(list[i] == dir ? EISDIR : ENOENT)) << list[i];
                continue;
            }
            const auto want = ref::raw_by_name(a.names.name, bytes[i].data(), bytes[i].size());
            EXPECT_EQ(rec.got[i], ref::hex_text(want.data(), want.size())) << list[i] << ", " << bytes[i].size() << " bytes";
        }
    }
}

// Small files, then files of 64 GiB that the lanes would take long to
// read, then more: on one thread a halt, or result() saying stop, ends
// the batch within a piece of every file the lanes hold. The results
// before it are right and in order; after a halt the caller's handler
// runs once and the mask and the descriptors are as they were.
TEST_F(DigestFiles, OneThreadLanesStopWithinAPiece)
{
    std::vector<std::string> list;
    std::vector<std::vector<std::uint8_t>> bytes;
    for (int k = 0; k < 40; ++k) {
        const std::size_t size = static_cast<std::size_t>(k) * 997;
        if (k == 10 || k == 12 || k == 13) {
            list.push_back(file("sparse" + std::to_string(k), 0, 0));
            ASSERT_EQ(truncate(list.back().c_str(), off_t{64} << 30), 0);
            bytes.emplace_back();
        } else {
            list.push_back(file("s" + std::to_string(k), size, static_cast<std::uint32_t>(k)));
            bytes.push_back(ref::pattern(size, static_cast<std::uint32_t>(k)));
        }
    }
    const qav::Algorithm& md5 = *qav::find_algorithm("MD5", 3);
    const auto check_before = [&](const Recorder& rec, std::size_t done) {
        EXPECT_TRUE(rec.in_order);
        EXPECT_EQ(rec.got.size(), done);
        for (std::size_t i = 0; i < done && i < 10; ++i)
            EXPECT_EQ(rec.got[i], ref::md5(bytes[i].data(), bytes[i].size())) << i;
    };
    std::thread([] {}).join();  // ThreadSanitizer's own thread, before the count
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        struct sigaction sa = {}, old = {};
        sa.sa_handler = on_halt;
        sigemptyset(&sa.sa_mask);
        ASSERT_EQ(sigaction(sig, &sa, &old), 0);
        sigset_t before, after;
        pthread_sigmask(SIG_SETMASK, nullptr, &before);
        const std::size_t fds = open_fds();
        g_halts = 0;
        std::thread sender([sig] {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            kill(getpid(), sig);
        });
        Recorder rec(list, md5.digest_size);
        std::size_t done = 0;
        const auto t0 = std::chrono::steady_clock::now();
        qav::digest_batch(md5, 0, list.size(), rec, 1, done);
        const auto took = std::chrono::steady_clock::now() - t0;
        sender.join();
        pthread_sigmask(SIG_SETMASK, nullptr, &after);
        const int halts = g_halts.load();
        sigaction(sig, &old, nullptr);
        EXPECT_EQ(halts, 1);
        EXPECT_LE(done, 10u) << "a result for a file of 64 GiB";
        check_before(rec, done);
        for (int s = 1; s < NSIG; ++s)
            EXPECT_EQ(sigismember(&before, s), sigismember(&after, s)) << "the mask, signal " << s;
        EXPECT_EQ(open_fds(), fds);
        // Not a timing test: only that it ended long before the reads would.
        EXPECT_LT(took, std::chrono::seconds(10));
    }
    // result() says stop at the 8th, while the lanes hold the large files.
    Recorder rec(list, md5.digest_size, 8);
    std::size_t done = 0;
    const std::size_t fds = open_fds();
    const auto t0 = std::chrono::steady_clock::now();
    qav::digest_batch(md5, 0, list.size(), rec, 1, done);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    EXPECT_EQ(done, 8u);
    check_before(rec, done);
    EXPECT_EQ(open_fds(), fds);
}

}  // namespace
