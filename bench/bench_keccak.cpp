// SHA3-256, SHA3-512 and SHAKE128 (256 bits out) over every form of
// Keccak-f[1600] and the one dispatch chose, beside OpenSSL's EVP with
// the EVP_MD fetched once and one context reused for every message.
// Rows: <function>_<form>/<bytes> and <function>_openssl/<bytes>.
#include "digest/qavsponge.h"
#include "engine/qavcpu.h"
#include "engine/qavkeccak.h"

#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace keccak = qav::engine::keccak;

const std::vector<std::uint8_t>& input()
{
    static const std::vector<std::uint8_t> b = [] {
        std::vector<std::uint8_t> v(1u << 20);
        std::uint32_t x = 54321;
        for (auto& c : v) {
            x = x * 1103515245 + 12345;
            c = static_cast<std::uint8_t>(x >> 16);
        }
        return v;
    }();
    return b;
}

template <class Fn>
void timed(benchmark::State& st, Fn fn)
{
    const auto n = static_cast<std::size_t>(st.range(0));
    const std::uint8_t* p = input().data();
    for (auto _ : st) {
        fn(p, n);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * static_cast<std::int64_t>(n));
}

class Evp {
public:
    explicit Evp(const char* name) : md_(EVP_MD_fetch(nullptr, name, nullptr)), ctx_(EVP_MD_CTX_new()) {}
    ~Evp()
    {
        EVP_MD_CTX_free(ctx_);
        EVP_MD_free(md_);
    }
    Evp(const Evp&) = delete;
    Evp& operator=(const Evp&) = delete;
    bool ready() const { return md_ != nullptr && ctx_ != nullptr; }
    void operator()(const std::uint8_t* p, std::size_t n, unsigned char* out, std::size_t len, bool xof) const
    {
        (void)EVP_DigestInit_ex2(ctx_, md_, nullptr);
        (void)EVP_DigestUpdate(ctx_, p, n);
        if (xof)
            (void)EVP_DigestFinalXOF(ctx_, out, len);
        else
            (void)EVP_DigestFinal_ex(ctx_, out, nullptr);
    }

private:
    EVP_MD* md_;
    EVP_MD_CTX* ctx_;
};

template <class S>
void ours(benchmark::State& st, qav::KeccakOps ops, std::uint32_t needs)
{
    if (!qav::cpu::has(needs)) {
        st.SkipWithError("this CPU lacks the form's features");
        return;
    }
    timed(st, [ops](const std::uint8_t* p, std::size_t n) {
        std::uint8_t d[S::OUTPUT];
        qav::sponge_digest_with<S>(ops, p, n, d, S::OUTPUT);
        benchmark::DoNotOptimize(d);
    });
}

// Checked against ours first, so a peer computing something else is
// caught rather than timed.
template <class S>
void openssl(benchmark::State& st, const char* name, bool xof)
{
    const Evp evp(name);
    if (!evp.ready()) {
        st.SkipWithError("OpenSSL does not offer this function");
        return;
    }
    unsigned char theirs[S::OUTPUT];
    std::uint8_t mine[S::OUTPUT];
    evp(input().data(), 1000, theirs, S::OUTPUT, xof);
    qav::sponge_digest<S>(input().data(), 1000, mine);
    if (std::memcmp(theirs, mine, S::OUTPUT) != 0) {
        st.SkipWithError("OpenSSL's digest differs from ours");
        return;
    }
    timed(st, [&evp, xof](const std::uint8_t* p, std::size_t n) {
        unsigned char d[S::OUTPUT];
        evp(p, n, d, S::OUTPUT, xof);
        benchmark::DoNotOptimize(d);
    });
}

void sized(benchmark::internal::Benchmark* b)
{
    for (std::int64_t n : {64, 1024, 16384, 1 << 20})
        b->Arg(n);
}

template <class S>
void register_function(const char* key, const char* name, bool xof)
{
    for (std::size_t i = 0; i < keccak::NVARIANTS; ++i) {
        const auto& v = keccak::KECCAK_VARIANTS[i];
        const qav::KeccakOps ops = qav::variant_ops<S>(i);
        benchmark::RegisterBenchmark((std::string(key) + "_" + v.name).c_str(),
                                     [ops, needs = v.needs](benchmark::State& st) { ours<S>(st, ops, needs); })
            ->Apply(sized);
    }
    benchmark::RegisterBenchmark((std::string(key) + "_chosen").c_str(), [](benchmark::State& st) {
        ours<S>(st, qav::chosen_ops<S>(), 0);
    })->Apply(sized);
    benchmark::RegisterBenchmark((std::string(key) + "_openssl").c_str(), [name, xof](benchmark::State& st) {
        openssl<S>(st, name, xof);
    })->Apply(sized);
}

const int registered = [] {
    register_function<qav::Sha3_256Sponge>("sha3_256", "SHA3-256", false);
    register_function<qav::Shake128Sponge>("shake128", "SHAKE128", true);
    register_function<qav::Sha3_512Sponge>("sha3_512", "SHA3-512", false);
    return 0;
}();

}  // namespace
