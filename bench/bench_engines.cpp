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
constexpr std::size_t FRAMED_BLOCKS(std::size_t n) { return (n + 8) / 64 + 1; }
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
        for (std::size_t k = FRAMED_BLOCKS(n); k > 0; --k)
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
        for (std::size_t k = FRAMED_BLOCKS(n); k > 0; --k)
            __asm__ volatile(QAV_X16(QAV_MD4_F) QAV_X16(QAV_MD4_GH) QAV_X16(QAV_MD4_GH) "add %1,%0"
                             : "+r"(x)
                             : "r"(0x12345678u), "r"(0x9ABCDEF0u), "r"(0x0F0F0F0Fu));
        benchmark::DoNotOptimize(x);
    });
}
#endif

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
#if defined(__x86_64__)
BENCHMARK(chain_md5) SIZES;
#endif
BENCHMARK(engine_md4) SIZES;
BENCHMARK(openssl_md4) SIZES;
BENCHMARK(entry_md4) SIZES;
#if defined(__x86_64__)
BENCHMARK(chain_md4) SIZES;
#endif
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
