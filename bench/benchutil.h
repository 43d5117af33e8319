// What the benchmark files share: the buffer every row digests, the sizes,
// the timing loop and the rows' names of algorithms.
#pragma once

#include "digest/qavmd.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

inline const std::vector<std::uint8_t>& buffer()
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

constexpr std::int64_t SIZES[] = {64, 1024, 16384, 1 << 20};

inline void sized(benchmark::internal::Benchmark* b)
{
    for (std::int64_t n : SIZES)
        b->Arg(n);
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

// The rows' name of an algorithm: the longest of its names, in lower case
// without '/' and '-', so SHA-1 (the package's "SHA") is sha1 and
// SHA-512/224 is sha512224.
inline std::string key_of(const qav::Names& names)
{
    std::string best;
    for (const char* name : {names.name, names.aliases[0], names.aliases[1]}) {
        std::string k;
        for (const char* c = name; c != nullptr && *c != '\0'; ++c)
            if (*c != '/' && *c != '-')
                k += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
        if (k.size() > best.size())
            best = k;
    }
    return best;
}

}  // namespace
