// Throughput of XXH32, XXH64, XXH3 and XXH128 one-shot, as the table's
// rows run them (the variant dispatch chose), beside libxxhash's one-shot
// calls on the same buffers: XXH32, XXH64, XXH3_64bits and XXH3_128bits,
// and on x86 XXH3_64bits_dispatch and XXH3_128bits_dispatch, Debian's
// runtime dispatch to the widest vector code this CPU runs; and XXH3
// under each of its variants. Rows: xxh_<alg>, xxh_<alg>_libxxhash,
// xxh_<alg>_libxxhash_dispatch, xxh_xxh3_<variant>.
#include "digest/qavtable.h"
#include "digest/qavvariants.h"
#include "engine/qavxxh.h"

#include <benchmark/benchmark.h>
#include <xxhash.h>
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#endif

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::vector<std::uint8_t>& input()
{
    static const std::vector<std::uint8_t> b = [] {
        std::vector<std::uint8_t> v(1u << 20);
        std::uint32_t x = 88172645u;
        for (auto& c : v) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<std::uint8_t>(x >> 8);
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

// libxxhash's digest of n bytes in canonical form.
void theirs(const std::string& alg, const std::uint8_t* p, std::size_t n, std::uint8_t* d)
{
    if (alg == "XXH32")
        XXH32_canonicalFromHash(reinterpret_cast<XXH32_canonical_t*>(d), XXH32(p, n, 0));
    else if (alg == "XXH64")
        XXH64_canonicalFromHash(reinterpret_cast<XXH64_canonical_t*>(d), XXH64(p, n, 0));
    else if (alg == "XXH3")
        XXH64_canonicalFromHash(reinterpret_cast<XXH64_canonical_t*>(d), XXH3_64bits(p, n));
    else
        XXH128_canonicalFromHash(reinterpret_cast<XXH128_canonical_t*>(d), XXH3_128bits(p, n));
}

// The package's row of alg, timed after its digest of 1000 bytes is
// checked against libxxhash's.
void ours(benchmark::State& st, const std::string& alg)
{
    const qav::Algorithm* a = qav::find_algorithm(alg.data(), alg.size());
    const auto* p = input().data();
    std::uint8_t d[16], want[16];
    a->digest(p, 1000, a->digest_size, d);
    theirs(alg, p, 1000, want);
    if (std::memcmp(d, want, a->digest_size) != 0) {
        st.SkipWithError("the digest differs from libxxhash's");
        return;
    }
    const auto n = static_cast<std::size_t>(st.range(0));
    const auto digest = a->digest;
    const std::size_t size = a->digest_size;
    for (auto _ : st) {
        digest(p, n, size, d);
        benchmark::DoNotOptimize(d);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * static_cast<std::int64_t>(n));
}

// libxxhash's low-level calls, their hash kept as a number.
template <class Fn>
void peer(benchmark::State& st, Fn fn)
{
    const auto n = static_cast<std::size_t>(st.range(0));
    const auto* p = input().data();
    for (auto _ : st) {
        auto h = fn(p, n);
        benchmark::DoNotOptimize(h);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * static_cast<std::int64_t>(n));
}

const bool registered = [] {
    for (const char* alg : {"XXH32", "XXH64", "XXH3", "XXH128"}) {
        std::string lower = alg;
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const std::string a = alg;
        benchmark::RegisterBenchmark(("xxh_" + lower).c_str(), [a](benchmark::State& st) { ours(st, a); })
            ->Apply(sizes);
    }
    benchmark::RegisterBenchmark("xxh_xxh32_libxxhash", [](benchmark::State& st) {
        peer(st, [](const std::uint8_t* p, std::size_t n) { return XXH32(p, n, 0); });
    })->Apply(sizes);
    benchmark::RegisterBenchmark("xxh_xxh64_libxxhash", [](benchmark::State& st) {
        peer(st, [](const std::uint8_t* p, std::size_t n) { return XXH64(p, n, 0); });
    })->Apply(sizes);
    benchmark::RegisterBenchmark("xxh_xxh3_libxxhash", [](benchmark::State& st) {
        peer(st, [](const std::uint8_t* p, std::size_t n) { return XXH3_64bits(p, n); });
    })->Apply(sizes);
    benchmark::RegisterBenchmark("xxh_xxh128_libxxhash", [](benchmark::State& st) {
        peer(st, [](const std::uint8_t* p, std::size_t n) { return XXH3_128bits(p, n); });
    })->Apply(sizes);
#if defined(__x86_64__)
    // Its runtime dispatch, to the widest vector code this CPU runs.
    benchmark::RegisterBenchmark("xxh_xxh3_libxxhash_dispatch", [](benchmark::State& st) {
        peer(st, [](const std::uint8_t* p, std::size_t n) { return XXH3_64bits_dispatch(p, n); });
    })->Apply(sizes);
    benchmark::RegisterBenchmark("xxh_xxh128_libxxhash_dispatch", [](benchmark::State& st) {
        peer(st, [](const std::uint8_t* p, std::size_t n) { return XXH3_128bits_dispatch(p, n); });
    })->Apply(sizes);
#endif
    // XXH3 under each variant: the row, with that variant selected.
    for (const auto& v : qav::engine::Xxh3::variants) {
        const std::string name = v.name;
        const std::uint32_t needs = v.needs;
        benchmark::RegisterBenchmark(("xxh_" + name).c_str(), [name, needs](benchmark::State& st) {
            if (!qav::cpu::has(needs)) {
                st.SkipWithError("this CPU lacks the variant's features");
                return;
            }
            qav::variants::select(name);
            ours(st, "XXH3");
            qav::variants::choose_all();
        })->Apply(sizes);
    }
    return true;
}();

}  // namespace
