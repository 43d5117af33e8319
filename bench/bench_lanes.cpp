// Many messages on one thread: the lane driver (digest/qavlanes.h) over
// each lane variant this CPU runs, beside the one-message engine as
// dispatched (algo.digest, message by message) over the same messages:
// lanes x 4 messages of 64 KiB and of 1 MiB, in cache. The raw rows time a
// variant's block function alone on in-cache blocks, to tell the driver's
// share (its copies out of the source and the framing) from the engine's.
#include "digest/qavlanes.h"
#include "engine/qavcpu.h"

#include "benchutil.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using qav::engine::LaneVariant;

// n messages of `size` bytes, slices of the benchmark's buffer, read as a
// file's would be: copied out in the pieces asked for.
class BufferSource final : public qav::LaneSource {
public:
    BufferSource(std::size_t n, std::size_t size) : n_(n), size_(size), at_(n, 0) {}
    bool next(std::size_t& tag) noexcept override
    {
        if (next_ == n_)
            return false;
        tag = next_++;
        return true;
    }
    long read(std::size_t tag, std::uint8_t* buf, std::size_t size, int&) noexcept override
    {
        const std::size_t k = std::min(size, size_ - at_[tag]);
        std::memcpy(buf, buffer().data() + offset(tag) + at_[tag], k);
        at_[tag] += k;
        return static_cast<long>(k);
    }
    void done(std::size_t, int, const std::uint8_t* digest) noexcept override { benchmark::DoNotOptimize(digest); }
    std::size_t offset(std::size_t tag) const { return (tag * 4096) % (buffer().size() - size_ + 1); }

private:
    std::size_t n_, size_, next_ = 0;
    std::vector<std::size_t> at_;
};

void driver(benchmark::State& st, const qav::Algorithm* a, const LaneVariant<std::uint32_t>* v)
{
    const auto size = static_cast<std::size_t>(st.range(0));
    const std::size_t n = 4 * v->lanes;
    for (auto _ : st) {
        BufferSource src(n, size);
        if (qav::digest_lanes_with(*a, src, *v) != 0)
            st.SkipWithError("digest_lanes_with failed");
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * n * size));
}

void one(benchmark::State& st, const qav::Algorithm* a, std::size_t lanes)
{
    const auto size = static_cast<std::size_t>(st.range(0));
    const std::size_t n = 4 * lanes;
    BufferSource src(n, size);
    for (auto _ : st) {
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t d[qav::MAX_OUT];
            a->digest(buffer().data() + src.offset(i), size, a->digest_size, d);
            benchmark::DoNotOptimize(d);
        }
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * n * size));
}

// The block function alone: every lane over 64 KiB of its own, in cache.
void raw(benchmark::State& st, const LaneVariant<std::uint32_t>* v)
{
    constexpr std::size_t BLOCKS = 1024;
    std::vector<std::uint32_t> state(16 * v->lanes, 0x01234567);
    std::uint32_t* states[qav::MAX_LANES];
    const std::uint8_t* blocks[qav::MAX_LANES];
    for (std::size_t i = 0; i < v->lanes; ++i) {
        states[i] = state.data() + 16 * i;
        blocks[i] = buffer().data() + (i * 64 * BLOCKS) % (buffer().size() - 64 * BLOCKS + 1);
    }
    for (auto _ : st) {
        v->compress(states, blocks, BLOCKS);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * v->lanes * BLOCKS * 64));
}

const bool registered = [] {
    for (const char* name : {"MD5", "SHA", "SHA256"}) {
        const qav::Algorithm* a = qav::find_algorithm(name, std::strlen(name));
        const std::string key = "lanes_" + key_of(a->names);
        std::size_t widest = 0;
        for (const auto& v : a->lanes->chosen->list()) {
            if (!qav::cpu::has(v.needs))
                continue;
            const LaneVariant<std::uint32_t>* p = &v;
            widest = v.lanes > widest ? v.lanes : widest;
            benchmark::RegisterBenchmark((key + "_" + v.name).c_str(), [a, p](benchmark::State& st) {
                driver(st, a, p);
            })->Arg(64 << 10)->Arg(1 << 20);
            benchmark::RegisterBenchmark((key + "_raw_" + v.name).c_str(), [p](benchmark::State& st) { raw(st, p); });
        }
        // The one-message engine over as many messages as the widest variant takes.
        if (widest > 0)
            benchmark::RegisterBenchmark((key + "_one").c_str(), [a, widest](benchmark::State& st) {
                one(st, a, widest);
            })->Arg(64 << 10)->Arg(1 << 20);
    }
    return true;
}();

}  // namespace
