// The peer of every algorithm: OpenSSL's fastest path to a digest. The
// low-level calls (MD5_Init, _Update, _Final and the like) look nothing
// up per message, where the one-shot MD5() or SHA1() find the algorithm
// anew on every call. SHA-512/224, SHA-512/256 and SM3 have no low-level
// calls: for them the EVP_MD is fetched once and one EVP_MD_CTX is reused
// for every message. Each peer writes the raw digest, no text.
#pragma once

// Before OpenSSL's headers: they bring in glibc's BYTE_ORDER macro, a name
// engine/qavengine.h uses for a template parameter.
#include "digest/qavmd.h"
#include "tests/algorithms.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/md4.h>
#include <openssl/md5.h>
#include <openssl/ripemd.h>
#include <openssl/sha.h>

#include <cstddef>
#include <cstdint>

namespace peer {

template <class Ctx, int (*INIT)(Ctx*), int (*UPDATE)(Ctx*, const void*, std::size_t),
          int (*FINAL)(unsigned char*, Ctx*)>
struct LowLevel {
    static bool ready() noexcept { return true; }
    void operator()(const std::uint8_t* p, std::size_t n, unsigned char* out) const noexcept
    {
        Ctx c;
        INIT(&c);
        UPDATE(&c, p, n);
        FINAL(out, &c);
    }
};

class Evp {
public:
    explicit Evp(const char* name) noexcept : md_(EVP_MD_fetch(nullptr, name, nullptr)), ctx_(EVP_MD_CTX_new()) {}
    ~Evp()
    {
        EVP_MD_CTX_free(ctx_);
        EVP_MD_free(md_);
    }
    Evp(const Evp&) = delete;
    Evp& operator=(const Evp&) = delete;

    bool ready() const noexcept { return md_ != nullptr && ctx_ != nullptr; }
    void operator()(const std::uint8_t* p, std::size_t n, unsigned char* out) const noexcept
    {
        (void)EVP_DigestInit_ex2(ctx_, md_, nullptr);
        (void)EVP_DigestUpdate(ctx_, p, n);
        (void)EVP_DigestFinal_ex(ctx_, out, nullptr);
    }

private:
    EVP_MD* md_;
    EVP_MD_CTX* ctx_;
};

// Of<A>: the peer of the package's algorithm A, and CALLS, what it calls.
// An algorithm without one here fails to compile in the benchmarks.
template <class A>
struct Of;

template <>
struct Of<qav::Md5> : LowLevel<MD5_CTX, MD5_Init, MD5_Update, MD5_Final> {
    static constexpr const char* CALLS = "MD5_Init/Update/Final";
};
template <>
struct Of<qav::Md4> : LowLevel<MD4_CTX, MD4_Init, MD4_Update, MD4_Final> {
    static constexpr const char* CALLS = "MD4_Init/Update/Final";
};
template <>
struct Of<qav::Sha1> : LowLevel<SHA_CTX, SHA1_Init, SHA1_Update, SHA1_Final> {
    static constexpr const char* CALLS = "SHA1_Init/Update/Final";
};
template <>
struct Of<qav::Sha224> : LowLevel<SHA256_CTX, SHA224_Init, SHA224_Update, SHA224_Final> {
    static constexpr const char* CALLS = "SHA224_Init/Update/Final";
};
template <>
struct Of<qav::Sha256> : LowLevel<SHA256_CTX, SHA256_Init, SHA256_Update, SHA256_Final> {
    static constexpr const char* CALLS = "SHA256_Init/Update/Final";
};
template <>
struct Of<qav::Sha384> : LowLevel<SHA512_CTX, SHA384_Init, SHA384_Update, SHA384_Final> {
    static constexpr const char* CALLS = "SHA384_Init/Update/Final";
};
template <>
struct Of<qav::Sha512> : LowLevel<SHA512_CTX, SHA512_Init, SHA512_Update, SHA512_Final> {
    static constexpr const char* CALLS = "SHA512_Init/Update/Final";
};
template <>
struct Of<qav::Sha512_224> : Evp {
    static constexpr const char* CALLS = "EVP_DigestInit_ex2/Update/Final_ex, SHA512-224 fetched once";
    Of() noexcept : Evp(listed::openssl_name("SHA512/224")) {}
};
template <>
struct Of<qav::Sha512_256> : Evp {
    static constexpr const char* CALLS = "EVP_DigestInit_ex2/Update/Final_ex, SHA512-256 fetched once";
    Of() noexcept : Evp(listed::openssl_name("SHA512/256")) {}
};

template <>
struct Of<qav::Ripemd160> : LowLevel<RIPEMD160_CTX, RIPEMD160_Init, RIPEMD160_Update, RIPEMD160_Final> {
    static constexpr const char* CALLS = "RIPEMD160_Init/Update/Final";
};
// SM3 has no low-level calls.
template <>
struct Of<qav::Sm3> : Evp {
    static constexpr const char* CALLS = "EVP_DigestInit_ex2/Update/Final_ex, SM3 fetched once";
    Of() noexcept : Evp(listed::openssl_name("SM3")) {}
};

}  // namespace peer
