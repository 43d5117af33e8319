// QAVHmac as the interpreter calls it, against OpenSSL's HMAC() (which
// fetches the MAC and the digest anew on every call) and against its
// fastest path for a key per message: one HMAC_CTX, reused, keyed for each
// message with HMAC_Init_ex. Rows hmac_<alg>, hmac_openssl_<alg> and
// hmac_opensslctx_<alg>, at the sizes of the other rows; a 32-byte key.
// BLAKE2's and BLAKE3's keyed modes are not HMAC, so they have no rows.
#include "digest/qavhmac.h"
#include "rexx/funcload.h"
#include "rexx/qaventry.h"

#include "benchutil.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>

#include <cstring>
#include <type_traits>

namespace {

const unsigned char KEY[32] = "a key of thirty-two bytes, say.";

// OpenSSL's name for a digest of the table.
const char* openssl_name(const qav::Algorithm& a)
{
    static const struct {
        const char *ours, *theirs;
    } NAMES[] = {{"MD5", "MD5"},       {"MD4", "MD4"},       {"SHA", "SHA1"},
                 {"SHA256", "SHA256"}, {"SHA512", "SHA512"}, {"SHA224", "SHA224"},
                 {"SHA384", "SHA384"}, {"SHA512/224", "SHA512-224"}, {"SHA512/256", "SHA512-256"},
                 {"RIPEMD160", "RIPEMD160"}, {"SM3", "SM3"},   {"SHA3-224", "SHA3-224"},
                 {"SHA3-256", "SHA3-256"},   {"SHA3-384", "SHA3-384"}, {"SHA3-512", "SHA3-512"}};
    for (const auto& n : NAMES)
        if (std::strcmp(n.ours, a.names.name) == 0)
            return n.theirs;
    return nullptr;
}

const EVP_MD* fetched(const qav::Algorithm& a)
{
    // MD4 is in OpenSSL 3's legacy provider.
    static const bool providers = OSSL_PROVIDER_load(nullptr, "legacy") != nullptr &&
                                  OSSL_PROVIDER_load(nullptr, "default") != nullptr;
    (void)providers;
    const char* name = openssl_name(a);
    return name != nullptr ? EVP_MD_fetch(nullptr, name, nullptr) : nullptr;
}

using HostArg = std::remove_cv_t<std::remove_pointer_t<qav::HostArgs>>;

void ours(benchmark::State& st, const qav::Algorithm& a)
{
    HostArg args[3] = {};
    args[0].strptr = const_cast<char*>(reinterpret_cast<const char*>(KEY));
    args[0].strlength = sizeof KEY;
    args[2].strptr = const_cast<char*>(a.names.name);
    args[2].strlength = static_cast<decltype(args[2].strlength)>(std::strlen(a.names.name));
    char hostbuf[256];
    run(st, [&](const std::uint8_t* p, std::size_t n) {
        args[1].strptr = const_cast<char*>(reinterpret_cast<const char*>(p));
        args[1].strlength = static_cast<decltype(args[1].strlength)>(n);
        qav::HostString result;
        result.strptr = hostbuf;
        result.strlength = sizeof hostbuf;
        benchmark::DoNotOptimize(QAVHmac("QAV", 3, args, "SESSION", &result));
        benchmark::DoNotOptimize(hostbuf);
    });
}

void one_shot(benchmark::State& st, const EVP_MD* md)
{
    run(st, [&](const std::uint8_t* p, std::size_t n) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        benchmark::DoNotOptimize(HMAC(md, KEY, sizeof KEY, p, n, out, &len));
        benchmark::DoNotOptimize(out);
    });
}

void reused(benchmark::State& st, const EVP_MD* md)
{
    HMAC_CTX* ctx = HMAC_CTX_new();
    run(st, [&](const std::uint8_t* p, std::size_t n) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        HMAC_Init_ex(ctx, KEY, sizeof KEY, md, nullptr);
        HMAC_Update(ctx, p, n);
        HMAC_Final(ctx, out, &len);
        benchmark::DoNotOptimize(out);
    });
    HMAC_CTX_free(ctx);
}

// Before the runs, that every peer gives our HMAC.
bool agrees(const qav::Algorithm& a, const EVP_MD* md)
{
    std::uint8_t mine[qav::MAX_DIGEST];
    qav::hmac(a, KEY, sizeof KEY, buffer().data(), 1000, mine);
    unsigned char theirs[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    return HMAC(md, KEY, sizeof KEY, buffer().data(), 1000, theirs, &len) != nullptr && len == a.digest_size &&
           std::memcmp(mine, theirs, len) == 0;
}

const bool registered = [] {
    for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a) {
        const EVP_MD* md = a->hmac ? fetched(*a) : nullptr;
        if (md == nullptr || !agrees(*a, md))
            continue;
        const std::string key = key_of(a->names);
        benchmark::RegisterBenchmark(("hmac_" + key).c_str(), [a](benchmark::State& st) { ours(st, *a); })
            ->Apply(sized);
        benchmark::RegisterBenchmark(("hmac_openssl_" + key).c_str(), [md](benchmark::State& st) {
            one_shot(st, md);
        })->Apply(sized);
        benchmark::RegisterBenchmark(("hmac_opensslctx_" + key).c_str(), [md](benchmark::State& st) {
            reused(st, md);
        })->Apply(sized);
    }
    return true;
}();

}  // namespace
