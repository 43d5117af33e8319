// OpenSSL as the reference, and the package's engines, side by side, with
// the answers in the package's text forms. Debian has no OpenSSL for
// mingw: on Windows libgcrypt gives the same reference digests.
#pragma once

#if defined(_WIN32)
#include <gcrypt.h>
#else
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md4.h>
#include <openssl/md5.h>
#include <openssl/sha.h>
#endif

#include "digest/qavdigest.h"

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ref {

#if defined(_WIN32)
inline constexpr std::size_t MD5_DIGEST_LENGTH = 16;     // RFC 1321
inline constexpr std::size_t MD4_DIGEST_LENGTH = 16;     // RFC 1320
inline constexpr std::size_t SHA_DIGEST_LENGTH = 20;     // FIPS 180-4, SHA-1
inline constexpr std::size_t SHA256_DIGEST_LENGTH = 32;  // FIPS 180-4
inline constexpr std::size_t SHA512_DIGEST_LENGTH = 64;  // FIPS 180-4

// libgcrypt's one-shot digest, the library initialised on first use.
inline void gcrypt_digest(int algo, const std::uint8_t* p, std::size_t n, unsigned char* d)
{
    static const bool ready = [] {
        const bool ok = gcry_check_version(nullptr) != nullptr;
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return ok;
    }();
    if (!ready)
        throw std::runtime_error("libgcrypt did not initialise");
    gcry_md_hash_buffer(algo, d, p, n);
}
inline void MD5(const std::uint8_t* p, std::size_t n, unsigned char* d) { gcrypt_digest(GCRY_MD_MD5, p, n, d); }
inline void MD4(const std::uint8_t* p, std::size_t n, unsigned char* d) { gcrypt_digest(GCRY_MD_MD4, p, n, d); }
inline void SHA1(const std::uint8_t* p, std::size_t n, unsigned char* d) { gcrypt_digest(GCRY_MD_SHA1, p, n, d); }
inline void SHA256(const std::uint8_t* p, std::size_t n, unsigned char* d)
{
    gcrypt_digest(GCRY_MD_SHA256, p, n, d);
}
inline void SHA512(const std::uint8_t* p, std::size_t n, unsigned char* d)
{
    gcrypt_digest(GCRY_MD_SHA512, p, n, d);
}
#endif

inline std::string hex_text(const unsigned char* d, std::size_t n)
{
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += hex[d[i] >> 4];
        s += hex[d[i] & 15];
    }
    return s;
}
inline std::string md_text(const unsigned char* d) { return hex_text(d, 16); }

inline std::string sha_text(const unsigned char* d)
{
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < 20; ++i) {
        if (i > 0 && i % 4 == 0)
            s += ' ';
        s += hex[d[i] >> 4];
        s += hex[d[i] & 15];
    }
    return s;
}

// OpenSSL's one-shot calls take a size_t length.
inline std::string md5(const std::uint8_t* p, std::size_t n)
{
    unsigned char d[MD5_DIGEST_LENGTH];
    MD5(p, n, d);
    return md_text(d);
}
inline std::string md4(const std::uint8_t* p, std::size_t n)
{
    unsigned char d[MD4_DIGEST_LENGTH];
    MD4(p, n, d);
    return md_text(d);
}
inline std::string sha1(const std::uint8_t* p, std::size_t n)
{
    unsigned char d[SHA_DIGEST_LENGTH];
    SHA1(p, n, d);
    return sha_text(d);
}

inline std::string sha256(const std::uint8_t* p, std::size_t n)
{
    unsigned char d[SHA256_DIGEST_LENGTH];
    SHA256(p, n, d);
    return hex_text(d, sizeof d);
}
inline std::string sha512(const std::uint8_t* p, std::size_t n)
{
    unsigned char d[SHA512_DIGEST_LENGTH];
    SHA512(p, n, d);
    return hex_text(d, sizeof d);
}

// One of the package's engines, with the reference it must agree with.
struct Engine {
    const char* name;
    std::string (*ours)(const std::uint8_t*, std::size_t);
    std::string (*theirs)(const std::uint8_t*, std::size_t);
    bool available;
};

template <auto ENGINE, std::size_t LEN>
inline std::string ours_text(const std::uint8_t* p, std::size_t n)
{
    char t[LEN];
    ENGINE(p, n, t);
    return std::string(t, sizeof t);
}
// The digest over one CPU variant's compression, through the engine's hook.
template <auto WITH, auto FN, std::size_t LEN>
inline std::string ours_with(const std::uint8_t* p, std::size_t n)
{
    char t[LEN];
    WITH(FN, p, n, t);
    return std::string(t, sizeof t);
}
template <qav::sha::CompressFn FN>
inline constexpr auto ours_sha_with = ours_with<qav::AQAV_SHA_WITH, FN, qav::SHATEXT_LEN>;
template <qav::sha256::CompressFn FN>
inline constexpr auto ours_sha256_with = ours_with<qav::AQAV_SHA256_WITH, FN, qav::SHA256TEXT_LEN>;
template <qav::sha512::CompressFn FN>
inline constexpr auto ours_sha512_with = ours_with<qav::AQAV_SHA512_WITH, FN, qav::SHA512TEXT_LEN>;

inline void PrintTo(const Engine& e, std::ostream* os) { *os << e.name; }

// Whether a run insists on a CPU variant: QAV_REQUIRE_VARIANTS lists names
// (sha1_armce,sha256_armce) whose tests fail, not skip, where the CPU lacks
// them, so a run under an emulator that should have them cannot pass
// without testing them.
inline bool required(const char* name)
{
    const char* list = std::getenv("QAV_REQUIRE_VARIANTS");
    if (list == nullptr)
        return false;
    const std::string all = std::string(",") + list + ",";
    return all.find(std::string(",") + name + ",") != std::string::npos;
}

// Every engine and every CPU variant of one, whether or not this CPU has it.
inline std::vector<Engine> engines()
{
    return {
        {"md5", ours_text<qav::AQAV_MD5, qav::MDTEXT_LEN>, md5, true},
        {"md4", ours_text<qav::AQAV_MD4, qav::MDTEXT_LEN>, md4, true},
        {"sha1", ours_text<qav::AQAV_SHA, qav::SHATEXT_LEN>, sha1, true},
        {"sha1_portable", ours_sha_with<qav::sha::compress_portable>, sha1, true},
        {"sha1_shani", ours_sha_with<qav::sha::compress_shani>, sha1,
         qav::sha::shani_available()},
        {"sha1_avx2", ours_sha_with<qav::sha::compress_avx2>, sha1,
         qav::sha::avx2_available()},
        {"sha1_armce", ours_sha_with<qav::sha::compress_armce>, sha1,
         qav::sha::armce_available()},
        {"sha256", ours_text<qav::AQAV_SHA256, qav::SHA256TEXT_LEN>, sha256, true},
        {"sha256_portable", ours_sha256_with<qav::sha256::compress_portable>, sha256, true},
        {"sha256_shani", ours_sha256_with<qav::sha256::compress_shani>, sha256,
         qav::sha::shani_available()},
        {"sha256_armce", ours_sha256_with<qav::sha256::compress_armce>, sha256,
         qav::sha256::armce_available()},
        {"sha512", ours_text<qav::AQAV_SHA512, qav::SHA512TEXT_LEN>, sha512, true},
        {"sha512_portable", ours_sha512_with<qav::sha512::compress_portable>, sha512, true},
        {"sha512_avx2", ours_sha512_with<qav::sha512::compress_avx2>, sha512,
         qav::sha::avx2_available()},
    };
}

// Bytes that cover NUL, 0x80 and up, and no repeating block.
inline std::vector<std::uint8_t> pattern(std::size_t n, std::uint32_t seed = 1)
{
    std::vector<std::uint8_t> v(n);
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v[i] = static_cast<std::uint8_t>(x);
    }
    return v;
}

}  // namespace ref
