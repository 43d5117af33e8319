// Throughput of every engine, CPU variant, entry function and file digest
// beside OpenSSL's fastest path on the same buffers. The rows come from the
// package's own lists, the engines' variants, Descriptions and the function
// table, so a new algorithm, variant or function is measured without a
// line here; `qav_bench --qav_algorithms` prints what was registered, for
// the report.
#include "digest/qavmd.h"
#include "digest/qavfile.h"
#include "engine/qavcpu.h"
#include "engine/qavengine.h"
#include "rexx/funcload.h"
#include "rexx/qaventry.h"

#include "benchutil.h"
#include "peer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

// Its name for people: the last given, the written-out form ("SHA-1").
const char* display_of(const qav::Names& names)
{
    return names.aliases[1] ? names.aliases[1] : names.aliases[0] ? names.aliases[0] : names.name;
}

std::string features_text(std::uint32_t needs)
{
    static constexpr struct {
        std::uint32_t bit;
        const char* name;
    } FEATURES[] = {{qav::cpu::SHA_NI, "SHA_NI"},
                    {qav::cpu::AVX2, "AVX2"},
                    {qav::cpu::ARM_SHA1, "ARM_SHA1"},
                    {qav::cpu::ARM_SHA2, "ARM_SHA2"}};
    std::string s;
    for (const auto& f : FEATURES)
        if (needs & f.bit) {
            if (!s.empty())
                s += '+';
            s += f.name;
        }
    return s;
}

// What was registered, as JSON for the report.
std::string quoted(const std::string& s)
{
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + '"';
}

struct AlgorithmRow {
    std::string key, name, id, variant, peer, entry;
};

struct VariantRow {
    std::string name, algorithm, needs;
    bool runs, chosen;
};

struct Listing {
    std::vector<AlgorithmRow> algorithms;
    std::vector<VariantRow> variants;

    std::string json() const
    {
        std::string s = "{\"algorithms\":[";
        for (const auto& a : algorithms) {
            s += &a == &algorithms.front() ? "{" : ",{";
            s += field("key", a.key) + field("name", a.name) + field("id", a.id) + field("variant", a.variant) +
                 field("peer", a.peer) + field("entry", a.entry, "}");
        }
        s += "],\"variants\":[";
        for (const auto& v : variants) {
            s += &v == &variants.front() ? "{" : ",{";
            s += field("name", v.name) + field("algorithm", v.algorithm) + field("needs", v.needs);
            s += v.runs ? "\"runs\":true," : "\"runs\":false,";
            s += v.chosen ? "\"chosen\":true}" : "\"chosen\":false}";
        }
        s += "]}";
        return s;
    }
    static std::string field(const char* name, const std::string& value, const char* end = ",")
    {
        std::string f = quoted(name);
        f += ':';
        f += quoted(value);
        f += end;
        return f;
    }
};

Listing& listing()
{
    static Listing l;
    return l;
}

// The engine's one-shot text, as the entry points compute it.
template <class A>
void engine_text(benchmark::State& st)
{
    run(st, [](auto p, auto n) {
        char t[qav::TEXT_SIZE<A>];
        qav::digest_text<A>(p, n, t);
        benchmark::DoNotOptimize(t);
    });
}

// The same text over one CPU variant of A's engine.
template <class A>
void variant_text(benchmark::State& st, const qav::engine::BlockVariant<typename A::Engine::Word>& v)
{
    if (!qav::cpu::has(v.needs)) {
        st.SkipWithError(("this CPU lacks " + features_text(v.needs)).c_str());
        return;
    }
    run(st, [&v](auto p, auto n) {
        std::uint8_t d[A::DIGEST];
        qav::digest_bytes_with<A>(v.compress, p, n, d);
        char t[qav::TEXT_SIZE<A>];
        qav::render(A::FORM, d, A::DIGEST, t);
        benchmark::DoNotOptimize(t);
    });
}

// OpenSSL's digest bytes; first checked against ours, so a peer that
// computes some other digest is caught rather than timed.
template <class A>
void openssl(benchmark::State& st)
{
    const peer::Of<A> of;
    if (!of.ready()) {
        st.SkipWithError("OpenSSL does not offer this digest");
        return;
    }
    unsigned char theirs[A::DIGEST];
    std::uint8_t ours[A::DIGEST];
    of(buffer().data(), 1000, theirs);
    qav::digest_bytes<A>(buffer().data(), 1000, ours);
    if (std::memcmp(theirs, ours, A::DIGEST) != 0) {
        st.SkipWithError("OpenSSL's digest differs from ours");
        return;
    }
    run(st, [&of](auto p, auto n) {
        unsigned char d[A::DIGEST];
        of(p, n, d);
        benchmark::DoNotOptimize(d);
    });
}

// The variants of each engine are registered with the first algorithm
// of Descriptions that uses it.
std::vector<const void*>& engines_seen()
{
    static std::vector<const void*> seen;
    return seen;
}

template <class A>
void register_algorithm()
{
    using E = typename A::Engine;
    const std::string key = key_of(A::NAMES);
    benchmark::RegisterBenchmark(("engine_" + key).c_str(), engine_text<A>)->Apply(sized);
    benchmark::RegisterBenchmark(("openssl_" + key).c_str(), openssl<A>)->Apply(sized);

    // What dispatch chose at load: the first the CPU runs, or the portable form.
    const auto* chosen = qav::engine::first_runnable(E::variants, qav::cpu::features());
    if (chosen == nullptr)
        chosen = &E::variants.back();
    const std::string chosen_name = chosen->name;
    listing().algorithms.push_back({key, display_of(A::NAMES), A::NAMES.name, chosen_name, peer::Of<A>::CALLS, ""});

    auto& seen = engines_seen();
    if (std::find(seen.begin(), seen.end(), &E::variants) != seen.end())
        return;
    seen.push_back(&E::variants);
    for (const auto& v : E::variants) {
        benchmark::RegisterBenchmark((std::string("engine_") + v.name).c_str(),
                                     [&v](benchmark::State& st) { variant_text<A>(st, v); })
            ->Apply(sized);
        listing().variants.push_back(
            {v.name, key, features_text(v.needs), qav::cpu::has(v.needs), &v == chosen});
    }
}

template <class... A>
void register_algorithms(qav::DescriptionList<A...>)
{
    (register_algorithm<A>(), ...);
}

#if defined(__x86_64__)
// The dependency chain of MD5's and MD4's blocks and nothing else: per
// step, the operations that must wait for the word the step before made
// (RFC 1321 and RFC 1320, 3.4): f's one or two bitwise operations on it,
// the add of f into the sum, the rotate and, in MD5, the add of b; then
// the feed-forward's add. All are one-cycle operations, so no engine can
// run a block faster than these rows on the same CPU; the other
// operands are fixed registers and the rotate count is any count.
// x86-64 only: the chain is written in the CPU's own instructions so that
// no compiler can shorten or reorder it.
// As many blocks as the digest of n bytes compresses: the message, the
// 0x80 byte and the 8-byte length, in whole 64-byte blocks.
constexpr std::size_t framed_blocks(std::size_t n) { return (n + 8) / 64 + 1; }
// An asm template must be one string literal, so the steps are spliced
// by the preprocessor.
#define QAV_X4(s) s s s s
#define QAV_X16(s) QAV_X4(QAV_X4(s))
#define QAV_MD5_F "and %1,%0\n\txor %2,%0\n\tadd %3,%0\n\trol $7,%0\n\tadd %2,%0\n\t"
#define QAV_MD5_GH "and %1,%0\n\tadd %3,%0\n\trol $7,%0\n\tadd %2,%0\n\t"
#define QAV_MD5_I "or %1,%0\n\txor %2,%0\n\tadd %3,%0\n\trol $7,%0\n\tadd %2,%0\n\t"
#define QAV_MD4_F "and %1,%0\n\txor %2,%0\n\tadd %3,%0\n\trol $7,%0\n\t"
#define QAV_MD4_GH "and %1,%0\n\tadd %3,%0\n\trol $7,%0\n\t"
void chain_md5(benchmark::State& st)
{
    run(st, [](auto, auto n) {
        std::uint32_t x = 1;
        for (std::size_t k = framed_blocks(n); k > 0; --k)
            __asm__ volatile(QAV_X16(QAV_MD5_F) QAV_X16(QAV_MD5_GH) QAV_X16(QAV_MD5_GH) QAV_X16(QAV_MD5_I) "add %1,%0"
                             : "+r"(x)
                             : "r"(0x12345678u), "r"(0x9ABCDEF0u), "r"(0x0F0F0F0Fu));
        benchmark::DoNotOptimize(x);
    });
}
void chain_md4(benchmark::State& st)
{
    run(st, [](auto, auto n) {
        std::uint32_t x = 1;
        for (std::size_t k = framed_blocks(n); k > 0; --k)
            __asm__ volatile(QAV_X16(QAV_MD4_F) QAV_X16(QAV_MD4_GH) QAV_X16(QAV_MD4_GH) "add %1,%0"
                             : "+r"(x)
                             : "r"(0x12345678u), "r"(0x9ABCDEF0u), "r"(0x0F0F0F0Fu));
        benchmark::DoNotOptimize(x);
    });
}
#endif

// An entry function called as a host calls it: RXSTRING arguments and a
// 256-byte result buffer of the host's. `name`, when given, is the second
// argument, QAVDigest's algorithm. The result is first checked against the
// engine's text.
using HostArg = std::remove_cv_t<std::remove_pointer_t<qav::HostArgs>>;

void entry(benchmark::State& st, qav::HostEntry fn, const qav::Algorithm& algo, const char* name)
{
    char hostbuf[256];
    HostArg args[2] = {};
    if (name != nullptr) {
        args[1].strptr = const_cast<char*>(name);
        args[1].strlength = static_cast<decltype(args[1].strlength)>(std::strlen(name));
    }
    const qav::HostCount argc = name != nullptr ? 2 : 1;
    auto call = [&](const std::uint8_t* p, std::size_t n) {
        args[0].strptr = const_cast<char*>(reinterpret_cast<const char*>(p));
        args[0].strlength = static_cast<decltype(args[0].strlength)>(n);
        qav::HostString result;
        result.strptr = hostbuf;
        result.strlength = sizeof hostbuf;
        const qav::HostRet rc = fn("QAV", argc, args, "SESSION", &result);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(hostbuf);
        return rc == 0 && result.strptr == hostbuf ? result.strlength : 0;
    };
    char text[qav::MAX_TEXT];
    algo.digest_text(buffer().data(), 1000, text);
    if (call(buffer().data(), 1000) != algo.text_size || std::memcmp(hostbuf, text, algo.text_size) != 0) {
        st.SkipWithError("the entry's result is not the engine's text");
        return;
    }
    run(st, call);
}

// qav::digest_file's reading and digesting of the file QAV_BENCH_FILE (the
// report makes a 1 GiB file and reads it once, so it is in the page cache).
void file_digest(benchmark::State& st, const qav::Algorithm& algo)
{
    const char* path = std::getenv("QAV_BENCH_FILE");
    struct stat sb;
    if (path == nullptr || stat(path, &sb) != 0) {
        st.SkipWithError("QAV_BENCH_FILE names no file");
        return;
    }
    for (auto _ : st) {
        std::uint8_t digest[qav::MAX_DIGEST];
        if (qav::digest_file(algo, path, digest) != 0)
            st.SkipWithError("the file could not be read");
        benchmark::DoNotOptimize(digest);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * sb.st_size);
}

// The same file's bytes through the algorithm's row in pieces of
// FILE_CHUNK, as digest_file hands them on, but from the file mapped and
// its pages mapped in before the timing: the digest without the reader,
// to set the reader's own cost against.
void mapped_digest(benchmark::State& st, const qav::Algorithm& algo)
{
    const char* path = std::getenv("QAV_BENCH_FILE");
    const int fd = path != nullptr ? open(path, O_RDONLY) : -1;
    struct stat sb;
    if (fd < 0 || fstat(fd, &sb) != 0 || sb.st_size == 0) {
        if (fd >= 0)
            close(fd);
        st.SkipWithError("QAV_BENCH_FILE names no file");
        return;
    }
    const auto n = static_cast<std::size_t>(sb.st_size);
    void* map = mmap(nullptr, n, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) {
        st.SkipWithError("the file could not be mapped");
        return;
    }
    const auto* p = static_cast<const std::uint8_t*>(map);
    for (auto _ : st) {
        qav::Stream s;
        algo.init(s, algo.digest_size);
        for (std::size_t at = 0; at < n; at += qav::FILE_CHUNK)
            algo.update(s, p + at, std::min(qav::FILE_CHUNK, n - at));
        std::uint8_t digest[qav::MAX_DIGEST];
        algo.final(s, digest);
        benchmark::DoNotOptimize(digest);
    }
    munmap(map, n);
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * sb.st_size);
}

void register_file_rows(const qav::Algorithm* algo)
{
    const std::string key = key_of(algo->names);
    benchmark::RegisterBenchmark(("file_" + key).c_str(), [algo](benchmark::State& st) {
        file_digest(st, *algo);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("mapped_" + key).c_str(), [algo](benchmark::State& st) {
        mapped_digest(st, *algo);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
}

// entry_<alg> for every algorithm: through its own function where the
// table has one (the first row of that algorithm, so VADovi3 does not
// repeat QAV_MD5), else through QAVDigest with its name; file_<alg> and
// mapped_<alg> for every algorithm.
void register_entries()
{
    std::vector<const qav::Algorithm*> own;
    const qav::FNCROW* any = nullptr;
    auto record = [](const qav::Algorithm& algo, const std::string& how) {
        for (auto& a : listing().algorithms)
            if (a.key == key_of(algo.names))
                a.entry = how;
    };
    for (const qav::FNCROW& row : qav::RXFNCTABLE) {
        if (row.role == qav::Role::digest)
            any = &row;
        if (row.role != qav::Role::string_digest)
            continue;
        const qav::Algorithm* algo = qav::find_algorithm(row.algorithm, std::strlen(row.algorithm));
        if (algo == nullptr || std::find(own.begin(), own.end(), algo) != own.end())
            continue;
        own.push_back(algo);
        const std::string key = key_of(algo->names);
        const qav::HostEntry fn = row.entry;
        benchmark::RegisterBenchmark(("entry_" + key).c_str(), [fn, algo](benchmark::State& st) {
            entry(st, fn, *algo, nullptr);
        })->Apply(sized);
        record(*algo, row.rexxname.text);
    }
    for (const qav::Algorithm* algo = qav::algorithms_begin(); algo != qav::algorithms_end(); ++algo)
        register_file_rows(algo);
    if (any == nullptr)
        return;
    for (const qav::Algorithm* algo = qav::algorithms_begin(); algo != qav::algorithms_end(); ++algo) {
        if (std::find(own.begin(), own.end(), algo) != own.end())
            continue;
        const qav::HostEntry fn = any->entry;
        benchmark::RegisterBenchmark(("entry_" + key_of(algo->names)).c_str(), [fn, algo](benchmark::State& st) {
            entry(st, fn, *algo, algo->names.name);
        })->Apply(sized);
        record(*algo, std::string(any->rexxname.text) + "(s, '" + algo->names.name + "')");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    register_algorithms(qav::Descriptions{});
    register_entries();
#if defined(__x86_64__)
    benchmark::RegisterBenchmark("chain_md5", chain_md5)->Apply(sized);
    benchmark::RegisterBenchmark("chain_md4", chain_md4)->Apply(sized);
#endif
    const std::string json = listing().json();
    if (argc == 2 && std::strcmp(argv[1], "--qav_algorithms") == 0) {
        std::puts(json.c_str());
        return 0;
    }
    benchmark::AddCustomContext("qav_algorithms", json);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
