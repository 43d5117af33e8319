// BLAKE2b and BLAKE2s (RFC 7693): every variant of each engine and the one
// dispatch chose, beside libb2's blake2b() and blake2s() and OpenSSL's
// BLAKE2B-512 and BLAKE2S-256 (the EVP_MD fetched once, one context
// reused), on the same buffers: full digests, no key. The rows are
// b2_<engine>_<variant>, b2_<engine> (the chosen one), b2_<engine>_libb2 and
// b2_<engine>_openssl, each at 64 B, 1 KiB, 16 KiB and 1 MiB.
#include "digest/qavblake2.h"
#include "engine/qavblake2.h"
#include "engine/qavcpu.h"

#include "peer.h"

#include <benchmark/benchmark.h>
#include <blake2.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::vector<std::uint8_t>& input()
{
    static std::vector<std::uint8_t> b = [] {
        std::vector<std::uint8_t> v(1u << 20);
        std::uint32_t x = 4242;
        for (auto& c : v) {
            x = x * 1103515245 + 12345;
            c = static_cast<std::uint8_t>(x >> 16);
        }
        return v;
    }();
    return b;
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (std::int64_t n : {64, 1024, 16384, 1 << 20})
        b->Arg(n);
}

// Times fn(p, n, digest) after checking its digest of 1000 bytes against
// libb2's, so a row that computes something else is caught, not timed.
template <class E, class Fn>
void timed(benchmark::State& st, Fn fn)
{
    constexpr std::size_t D = E::MAX_DIGEST;
    std::uint8_t ours[D], theirs[D];
    const auto* p = input().data();
    fn(p, 1000, ours);
    const int rc = D == 64 ? blake2b(theirs, p, nullptr, D, 1000, 0) : blake2s(theirs, p, nullptr, D, 1000, 0);
    if (rc != 0 || std::memcmp(ours, theirs, D) != 0) {
        st.SkipWithError("the digest differs from libb2's");
        return;
    }
    const auto n = static_cast<std::size_t>(st.range(0));
    for (auto _ : st) {
        std::uint8_t d[D];
        fn(p, n, d);
        benchmark::DoNotOptimize(d);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * static_cast<std::int64_t>(n));
}

template <class E>
void register_engine(const char* engine, const char* openssl_name)
{
    const std::string prefix = std::string("b2_") + engine;
    for (const auto& v : E::variants) {
        benchmark::RegisterBenchmark((std::string("b2_") + v.name).c_str(), [&v](benchmark::State& st) {
            if (!qav::cpu::has(v.needs)) {
                st.SkipWithError("this CPU lacks the variant's features");
                return;
            }
            timed<E>(st, [&v](const std::uint8_t* p, std::size_t n, std::uint8_t* d) {
                qav::blake2_digest_with<E>(v.compress, p, n, d, E::MAX_DIGEST);
            });
        })->Apply(sizes);
    }
    benchmark::RegisterBenchmark(prefix.c_str(), [](benchmark::State& st) {
        timed<E>(st, [](const std::uint8_t* p, std::size_t n, std::uint8_t* d) {
            qav::blake2_digest<E>(p, n, d, E::MAX_DIGEST);
        });
    })->Apply(sizes);
    benchmark::RegisterBenchmark((prefix + "_libb2").c_str(), [](benchmark::State& st) {
        timed<E>(st, [](const std::uint8_t* p, std::size_t n, std::uint8_t* d) {
            if constexpr (E::MAX_DIGEST == 64)
                blake2b(d, p, nullptr, 64, n, 0);
            else
                blake2s(d, p, nullptr, 32, n, 0);
        });
    })->Apply(sizes);
    benchmark::RegisterBenchmark((prefix + "_openssl").c_str(), [openssl_name](benchmark::State& st) {
        const peer::Evp evp(openssl_name);
        if (!evp.ready()) {
            st.SkipWithError("OpenSSL does not offer this digest");
            return;
        }
        timed<E>(st, [&evp](const std::uint8_t* p, std::size_t n, std::uint8_t* d) { evp(p, n, d); });
    })->Apply(sizes);
}

// Registered before main runs, beside bench_engines.cpp's rows.
const bool registered = [] {
    register_engine<qav::engine::Blake2b>("blake2b", "BLAKE2B-512");
    register_engine<qav::engine::Blake2s>("blake2s", "BLAKE2S-256");
    return true;
}();

}  // namespace
