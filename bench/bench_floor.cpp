// The clock and the latencies that bound the SHA extension engines.
//
// A chain of dependent instructions runs at one latency per link. A chain
// of register adds, one cycle a link on every x86 core, gives the clock;
// timed in turn with a chain of sha1rnds4 or sha256rnds2, it gives that
// instruction's latency in cycles without trusting a nominal frequency.
// The report turns these into each engine's floor in cycles per block:
// one block's compression cannot be quicker than its round chain.
#include "digest/qavmd.h"
#include "engine/qavcpu.h"

#include "peer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#if defined(__x86_64__)

#include <immintrin.h>

namespace {

constexpr int LINKS = 64;       // dependent instructions per pass
constexpr int PASSES = 20000;   // passes per timing

// The chains' results go here rather than through DoNotOptimize, which
// would keep the register in memory and add a store and a load to every
// link.
volatile std::uint64_t sink;

void chain_add()
{
    std::uint64_t x = 0;
    for (int p = 0; p < PASSES; ++p)
        for (int i = 0; i < LINKS / 8; ++i)
            __asm__ volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                             "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0"
                             : "+r"(x));
    sink = x;
}

__attribute__((target("sha,sse4.1"))) void chain_sha1rnds4()
{
    __m128i abcd = _mm_set1_epi32(1);
    const __m128i e = _mm_set1_epi32(2);
    for (int p = 0; p < PASSES; ++p)
        for (int i = 0; i < LINKS; ++i) {
            abcd = _mm_sha1rnds4_epu32(abcd, e, 0);
            __asm__ volatile("" : "+x"(abcd));
        }
    sink = static_cast<std::uint64_t>(_mm_cvtsi128_si64(abcd));
}

__attribute__((target("sha,sse4.1"))) void chain_sha256rnds2()
{
    __m128i abef = _mm_set1_epi32(1), cdgh = _mm_set1_epi32(2);
    const __m128i wk = _mm_set1_epi32(3);
    for (int p = 0; p < PASSES; ++p)
        for (int i = 0; i < LINKS / 2; ++i) {
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
            __asm__ volatile("" : "+x"(cdgh));
            abef = _mm_sha256rnds2_epu32(abef, cdgh, wk);
            __asm__ volatile("" : "+x"(abef));
        }
    sink = static_cast<std::uint64_t>(_mm_cvtsi128_si64(abef));
}

double seconds(void (*fn)())
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Counters: "clock" in Hz from the add chain, "latency" of the chain's
// instruction in cycles; each the best of the iterations.
void latency(benchmark::State& st, void (*fn)())
{
    if (fn != chain_add && !qav::cpu::has(qav::cpu::SHA_NI)) {
        st.SkipWithError("no SHA extensions");
        return;
    }
    double best_add = 1e9, best_fn = 1e9;
    for (auto _ : st) {
        best_add = std::min(best_add, seconds(chain_add));
        best_fn = std::min(best_fn, seconds(fn));
    }
    const double links = double(LINKS) * PASSES;
    st.counters["clock"] = links / best_add;
    st.counters["latency"] = best_fn / best_add;
}

// Cycles per block of a digest of 1 MiB, each timing beside one of the add
// chain, so a change of clock between the two cannot skew the count.
constexpr std::size_t INPUT = 1 << 20;

template <void (*DIGEST)(const std::uint8_t*, std::size_t)>
void cycles(benchmark::State& st, std::size_t block)
{
    static const std::vector<std::uint8_t> input(INPUT, 0x5a);
    double best_add = 1e9, best_fn = 1e9;
    for (auto _ : st) {
        best_add = std::min(best_add, seconds(chain_add));
        // Once untimed first: 256-bit vector code runs slowly for a while
        // after a stretch of scalar code, such as the chain.
        DIGEST(input.data(), input.size());
        const auto t0 = std::chrono::steady_clock::now();
        DIGEST(input.data(), input.size());
        best_fn = std::min(best_fn, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    const double cycle = best_add / (double(LINKS) * PASSES);
    st.counters["cycles"] = best_fn / cycle / double(INPUT / block);
}

template <class A>
void ours(const std::uint8_t* p, std::size_t n)
{
    char text[qav::TEXT_SIZE<A>];
    qav::digest_text<A>(p, n, text);
    sink = static_cast<std::uint64_t>(text[0]);
}

template <class A>
void theirs(const std::uint8_t* p, std::size_t n)
{
    static const peer::Of<A> of;
    unsigned char digest[A::DIGEST];
    of(p, n, digest);
    sink = digest[0];
}

void cycles_md5(benchmark::State& st) { cycles<ours<qav::Md5>>(st, 64); }
void cycles_md4(benchmark::State& st) { cycles<ours<qav::Md4>>(st, 64); }
void cycles_sha1(benchmark::State& st) { cycles<ours<qav::Sha1>>(st, 64); }
void cycles_sha256(benchmark::State& st) { cycles<ours<qav::Sha256>>(st, 64); }
void cycles_sha512(benchmark::State& st) { cycles<ours<qav::Sha512>>(st, 128); }
void cycles_openssl_md5(benchmark::State& st) { cycles<theirs<qav::Md5>>(st, 64); }
void cycles_openssl_md4(benchmark::State& st) { cycles<theirs<qav::Md4>>(st, 64); }
void cycles_openssl_sha1(benchmark::State& st) { cycles<theirs<qav::Sha1>>(st, 64); }
void cycles_openssl_sha256(benchmark::State& st) { cycles<theirs<qav::Sha256>>(st, 64); }
void cycles_openssl_sha512(benchmark::State& st) { cycles<theirs<qav::Sha512>>(st, 128); }
void cycles_ripemd160(benchmark::State& st) { cycles<ours<qav::Ripemd160>>(st, 64); }
void cycles_openssl_ripemd160(benchmark::State& st) { cycles<theirs<qav::Ripemd160>>(st, 64); }
void cycles_sm3(benchmark::State& st) { cycles<ours<qav::Sm3>>(st, 64); }
void cycles_openssl_sm3(benchmark::State& st) { cycles<theirs<qav::Sm3>>(st, 64); }

void latency_add(benchmark::State& st) { latency(st, chain_add); }
void latency_sha1rnds4(benchmark::State& st) { latency(st, chain_sha1rnds4); }
void latency_sha256rnds2(benchmark::State& st) { latency(st, chain_sha256rnds2); }

}  // namespace

BENCHMARK(latency_add)->Iterations(20);
BENCHMARK(latency_sha1rnds4)->Iterations(20);
BENCHMARK(latency_sha256rnds2)->Iterations(20);
BENCHMARK(cycles_md5)->Iterations(20);
BENCHMARK(cycles_openssl_md5)->Iterations(20);
BENCHMARK(cycles_md4)->Iterations(20);
BENCHMARK(cycles_openssl_md4)->Iterations(20);
BENCHMARK(cycles_sha1)->Iterations(20);
BENCHMARK(cycles_openssl_sha1)->Iterations(20);
BENCHMARK(cycles_sha256)->Iterations(20);
BENCHMARK(cycles_openssl_sha256)->Iterations(20);
BENCHMARK(cycles_sha512)->Iterations(20);
BENCHMARK(cycles_openssl_sha512)->Iterations(20);
BENCHMARK(cycles_ripemd160)->Iterations(20);
BENCHMARK(cycles_openssl_ripemd160)->Iterations(20);
BENCHMARK(cycles_sm3)->Iterations(20);
BENCHMARK(cycles_openssl_sm3)->Iterations(20);

#endif
