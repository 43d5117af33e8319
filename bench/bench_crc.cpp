// Throughput of the CRC and sum engines, every variant and the one dispatch
// chose, beside zlib's crc32 and libdeflate's libdeflate_crc32, and ISA-L's
// crc32_iscsi (CRC-32C) and crc64_ecma_refl (the same folding as
// CRC-64/NVME's over another polynomial; Debian's ISA-L has no NVMe form)
// on the same buffers. Rows: crc_<variant>, crc_chosen_<engine>,
// zlib_crc32, libdeflate_crc32, isal_crc32_iscsi, isal_crc64_ecma_refl.
#include "engine/qavcrc.h"

#include <benchmark/benchmark.h>
#include <isa-l/crc.h>
#include <isa-l/crc64.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::vector<std::uint8_t>& data()
{
    static const std::vector<std::uint8_t> b = [] {
        std::vector<std::uint8_t> v(1u << 20);
        std::uint32_t x = 2463534242u;
        for (auto& c : v) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<std::uint8_t>(x);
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

template <class Fn>
void run(benchmark::State& st, Fn fn)
{
    const auto n = static_cast<std::size_t>(st.range(0));
    const std::uint8_t* p = data().data();
    std::uint64_t sink = 0;
    for (auto _ : st) {
        sink ^= fn(p, n);
        benchmark::DoNotOptimize(sink);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * static_cast<std::int64_t>(n));
}

template <class Word>
void engine_rows(const std::span<const qav::engine::BlockVariant<Word>> list, Word init)
{
    for (const auto& v : list) {
        if (!qav::cpu::has(v.needs))
            continue;
        const auto f = v.compress;
        benchmark::RegisterBenchmark((std::string("crc_") + v.name).c_str(), [f, init](benchmark::State& st) {
            run(st, [f, init](const std::uint8_t* p, std::size_t n) {
                Word s = init;
                f(&s, p, n);
                return s;
            });
        })->Apply(sizes);
    }
}

const bool registered = [] {
    using namespace qav::engine;
    engine_rows(Crc32b::variants, Crc32b::INIT);
    engine_rows(Cksum::variants, Cksum::INIT);
    engine_rows(BsdSum::variants, BsdSum::INIT);
    engine_rows(SysvSum::variants, SysvSum::INIT);
    engine_rows(Crc32c::variants, Crc32c::INIT);
    engine_rows(Crc64Nvme::variants, Crc64Nvme::INIT);
    benchmark::RegisterBenchmark("crc_chosen_crc32b", [](benchmark::State& st) {
        run(st, [](const std::uint8_t* p, std::size_t n) {
            std::uint32_t s = Crc32b::INIT;
            Crc32b::compress(&s, p, n);
            return Crc32b::final(s);
        });
    })->Apply(sizes);
    benchmark::RegisterBenchmark("crc_chosen_cksum", [](benchmark::State& st) {
        run(st, [](const std::uint8_t* p, std::size_t n) {
            std::uint32_t s = Cksum::INIT;
            Cksum::compress(&s, p, n);
            return Cksum::final(s, n);
        });
    })->Apply(sizes);
    benchmark::RegisterBenchmark("crc_chosen_crc32c", [](benchmark::State& st) {
        run(st, [](const std::uint8_t* p, std::size_t n) {
            std::uint32_t s = Crc32c::INIT;
            Crc32c::compress(&s, p, n);
            return Crc32c::final(s);
        });
    })->Apply(sizes);
    benchmark::RegisterBenchmark("crc_chosen_crc64nvme", [](benchmark::State& st) {
        run(st, [](const std::uint8_t* p, std::size_t n) {
            std::uint64_t s = Crc64Nvme::INIT;
            Crc64Nvme::compress(&s, p, n);
            return Crc64Nvme::final(s);
        });
    })->Apply(sizes);
    // ISA-L's dispatched calls, its fastest paths on this CPU.
    benchmark::RegisterBenchmark("isal_crc32_iscsi", [](benchmark::State& st) {
        run(st, [](const std::uint8_t* p, std::size_t n) {
            return ~crc32_iscsi(const_cast<std::uint8_t*>(p), static_cast<int>(n), 0xFFFFFFFFu);
        });
    })->Apply(sizes);
    benchmark::RegisterBenchmark("isal_crc64_ecma_refl", [](benchmark::State& st) {
        run(st, [](const std::uint8_t* p, std::size_t n) { return crc64_ecma_refl(0, p, n); });
    })->Apply(sizes);
    benchmark::RegisterBenchmark("zlib_crc32", [](benchmark::State& st) {
        run(st, [](const std::uint8_t* p, std::size_t n) {
            return static_cast<std::uint32_t>(crc32(0, p, static_cast<uInt>(n)));
        });
    })->Apply(sizes);
    benchmark::RegisterBenchmark("libdeflate_crc32", [](benchmark::State& st) {
        run(st, [](const std::uint8_t* p, std::size_t n) { return libdeflate_crc32(0, p, n); });
    })->Apply(sizes);
    return true;
}();

}  // namespace
