// BLAKE3's one-shot digest on every hash_many variant this CPU runs
// (blake3_<variant>) and on the one dispatch chose (blake3_chosen), at the
// engines' sizes. No BLAKE3 library is installed to set beside it: b3sum
// is timed as a whole process instead (bench/b3file.cpp).
#include "digest/qavblake3.h"
#include "digest/qavvariants.h"
#include "engine/qavblake3.h"

#include "benchutil.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qav::engine::Blake3;


void digest(benchmark::State& st, const char* variant)
{
    if (variant != nullptr && !qav::variants::select(variant))
        return st.SkipWithError("this CPU lacks it");
    const auto n = static_cast<std::size_t>(st.range(0));
    const std::uint8_t* p = buffer().data();
    for (auto _ : st) {
        std::uint8_t out[32];
        qav::blake3::hash(p, n, out);
        benchmark::DoNotOptimize(out);
    }
    qav::variants::choose_all();
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * static_cast<std::int64_t>(n));
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (std::int64_t n : {64, 1024, 16384, 1 << 20})
        b->Arg(n);
}

const bool registered = [] {
    for (const auto& v : Blake3::variants) {
        if (!qav::cpu::has(v.needs))
            continue;
        const char* variant = v.name;
        const std::string name = std::string("blake3_") + (v.name + std::strlen("blake3_"));
        benchmark::RegisterBenchmark(name.c_str(), [variant](benchmark::State& st) { digest(st, variant); })
            ->Apply(sizes);
    }
    benchmark::RegisterBenchmark("blake3_chosen", [](benchmark::State& st) { digest(st, nullptr); })->Apply(sizes);
    return true;
}();

}  // namespace
