// Throughput of every engine and entry function beside OpenSSL's one-shot
// calls on the same buffers.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md4.h>
#include <openssl/md5.h>
#include <openssl/sha.h>

#include "digest/qavdigest.h"
#include "digest/qaventry.h"
#include "digest/qavfile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace {

const std::vector<std::uint8_t>& buffer()
{
    static std::vector<std::uint8_t> b = [] {
        std::vector<std::uint8_t> v(1u << 20);
        std::uint32_t x = 12345;
        for (auto& c : v) {
            x = x * 1103515245 + 12345;
            c = static_cast<std::uint8_t>(x >> 16);
        }
        return v;
    }();
    return b;
}

template <class Fn>
void run(benchmark::State& st, Fn fn)
{
    const auto n = static_cast<std::size_t>(st.range(0));
    const auto* p = buffer().data();
    for (auto _ : st) {
        fn(p, n);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * static_cast<std::int64_t>(n));
}

// Engines.
void engine_md5(benchmark::State& st) { run(st, [](auto p, auto n) { char t[32]; qav::AQAV_MD5(p, n, t); benchmark::DoNotOptimize(t); }); }
void engine_md4(benchmark::State& st) { run(st, [](auto p, auto n) { char t[32]; qav::AQAV_MD4(p, n, t); benchmark::DoNotOptimize(t); }); }
void engine_sha1(benchmark::State& st) { run(st, [](auto p, auto n) { char t[44]; qav::AQAV_SHA(p, n, t); benchmark::DoNotOptimize(t); }); }
void engine_sha1_portable(benchmark::State& st)
{
    run(st, [](auto p, auto n) { char t[44]; qav::AQAV_SHA_WITH(qav::sha::compress_portable, p, n, t); benchmark::DoNotOptimize(t); });
}

void engine_sha1_avx2(benchmark::State& st)
{
    run(st, [](auto p, auto n) { char t[44]; qav::AQAV_SHA_WITH(qav::sha::compress_avx2, p, n, t); benchmark::DoNotOptimize(t); });
}

void engine_sha256(benchmark::State& st) { run(st, [](auto p, auto n) { char t[64]; qav::AQAV_SHA256(p, n, t); benchmark::DoNotOptimize(t); }); }
void engine_sha256_portable(benchmark::State& st)
{
    run(st, [](auto p, auto n) { char t[64]; qav::AQAV_SHA256_WITH(qav::sha256::compress_portable, p, n, t); benchmark::DoNotOptimize(t); });
}
void engine_sha512(benchmark::State& st) { run(st, [](auto p, auto n) { char t[128]; qav::AQAV_SHA512(p, n, t); benchmark::DoNotOptimize(t); }); }
void engine_sha512_portable(benchmark::State& st)
{
    run(st, [](auto p, auto n) { char t[128]; qav::AQAV_SHA512_WITH(qav::sha512::compress_portable, p, n, t); benchmark::DoNotOptimize(t); });
}
void engine_sha512_avx2(benchmark::State& st)
{
    if (!qav::sha::avx2_available()) {
        st.SkipWithError("this CPU lacks AVX2 and BMI2");
        return;
    }
    run(st, [](auto p, auto n) { char t[128]; qav::AQAV_SHA512_WITH(qav::sha512::compress_avx2, p, n, t); benchmark::DoNotOptimize(t); });
}

// OpenSSL 3's one-shot calls.
void openssl_md5(benchmark::State& st) { run(st, [](auto p, auto n) { unsigned char d[16]; MD5(p, n, d); benchmark::DoNotOptimize(d); }); }
void openssl_md4(benchmark::State& st) { run(st, [](auto p, auto n) { unsigned char d[16]; MD4(p, n, d); benchmark::DoNotOptimize(d); }); }
void openssl_sha1(benchmark::State& st) { run(st, [](auto p, auto n) { unsigned char d[20]; SHA1(p, n, d); benchmark::DoNotOptimize(d); }); }
void openssl_sha256(benchmark::State& st) { run(st, [](auto p, auto n) { unsigned char d[32]; SHA256(p, n, d); benchmark::DoNotOptimize(d); }); }
void openssl_sha512(benchmark::State& st) { run(st, [](auto p, auto n) { unsigned char d[64]; SHA512(p, n, d); benchmark::DoNotOptimize(d); }); }

// Entry functions, called as a host calls them: an RXSTRING argument and
// a 256-byte result buffer of the host's.
template <auto ENTRY>
void entry(benchmark::State& st)
{
    char hostbuf[256];
    run(st, [&](auto p, auto n) {
        RXSTRING arg;
        arg.strptr = const_cast<char*>(reinterpret_cast<const char*>(p));
        arg.strlength = static_cast<ULONG>(n);
        RXSTRING result;
        result.strptr = hostbuf;
        result.strlength = sizeof hostbuf;
        APIRET rc = ENTRY("QAV", 1, &arg, "SESSION", &result);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(hostbuf);
    });
}
void entry_md5(benchmark::State& st) { entry<QAV_MD5>(st); }
void entry_md4(benchmark::State& st) { entry<QAV_MD4>(st); }
void entry_sha1(benchmark::State& st) { entry<QAV_SHA>(st); }
void entry_sha256(benchmark::State& st) { entry<QAV_SHA256>(st); }
void entry_sha512(benchmark::State& st) { entry<QAV_SHA512>(st); }

// QAVFileDigest's reading and digesting of the file QAV_BENCH_FILE (the
// report makes a 1 GiB file and reads it once, so it is in the page cache).
void file_digest(benchmark::State& st, const qav::AlgoRow& algo)
{
    const char* path = std::getenv("QAV_BENCH_FILE");
    struct stat sb;
    if (path == nullptr || stat(path, &sb) != 0) {
        st.SkipWithError("QAV_BENCH_FILE names no file");
        return;
    }
    for (auto _ : st) {
        char text[qav::MAX_TEXT];
        if (qav::DIGEST_FILE(algo, path, text) != 0)
            st.SkipWithError("the file could not be read");
        benchmark::DoNotOptimize(text);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * sb.st_size);
}
void file_md5(benchmark::State& st) { file_digest(st, qav::MD5_ROW); }
void file_md4(benchmark::State& st) { file_digest(st, qav::MD4_ROW); }
void file_sha1(benchmark::State& st) { file_digest(st, qav::SHA1_ROW); }

#define SIZES ->Arg(64)->Arg(1024)->Arg(16384)->Arg(1 << 20)
BENCHMARK(engine_md5) SIZES;
BENCHMARK(openssl_md5) SIZES;
BENCHMARK(entry_md5) SIZES;
BENCHMARK(engine_md4) SIZES;
BENCHMARK(openssl_md4) SIZES;
BENCHMARK(entry_md4) SIZES;
BENCHMARK(engine_sha1) SIZES;
BENCHMARK(engine_sha1_portable) SIZES;
BENCHMARK(engine_sha1_avx2) SIZES;
BENCHMARK(openssl_sha1) SIZES;
BENCHMARK(entry_sha1) SIZES;
BENCHMARK(engine_sha256) SIZES;
BENCHMARK(engine_sha256_portable) SIZES;
BENCHMARK(openssl_sha256) SIZES;
BENCHMARK(entry_sha256) SIZES;
BENCHMARK(engine_sha512) SIZES;
BENCHMARK(engine_sha512_portable) SIZES;
BENCHMARK(engine_sha512_avx2) SIZES;
BENCHMARK(openssl_sha512) SIZES;
BENCHMARK(entry_sha512) SIZES;
BENCHMARK(file_md5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(file_md4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(file_sha1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    const auto fn = qav::sha::chosen();
    benchmark::AddCustomContext("qav_sha1_variant", fn == qav::sha::compress_shani  ? "SHA extensions"
                                                    : fn == qav::sha::compress_avx2 ? "AVX2 schedule"
                                                                                    : "portable");
    benchmark::AddCustomContext("qav_sha512_variant",
                                qav::sha512::chosen() == qav::sha512::compress_avx2 ? "AVX2 schedule" : "portable");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
