// OpenSSL as the reference, and the package's algorithms over every
// variant of their engines, side by side, with the answers in the
// package's text forms. Debian has no OpenSSL for
// mingw: on Windows libgcrypt gives the same reference digests.
#pragma once

#if defined(_WIN32)
#include <gcrypt.h>
#else
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md4.h>
#include <openssl/md5.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#if defined(QAV_LIBB2)
#include <blake2.h>
#else
#include <openssl/core_names.h>
#include <openssl/params.h>
#endif
#endif

#if defined(QAV_LIBXXHASH)
#include <xxhash.h>
#endif
#if defined(QAV_HAVE_ISAL)
#include <isa-l/crc.h>
#endif

#include "algorithms.h"
#include "digest/qavmd.h"
#include "digest/qavtable.h"
#include "engine/qavcpu.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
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

// SHAKE128 or SHAKE256 of n bytes, `len` bytes of output, in hex.
inline std::string shake(const std::string& name, const std::uint8_t* p, std::size_t n, std::size_t len)
{
    std::vector<unsigned char> d(len);
#if defined(_WIN32)
    gcry_md_hd_t h;
    if (gcry_md_open(&h, name == "SHAKE128" ? GCRY_MD_SHAKE128 : GCRY_MD_SHAKE256, 0) != 0)
        throw std::runtime_error("libgcrypt has no " + name);
    gcry_md_write(h, p, n);
    gcry_md_extract(h, name == "SHAKE128" ? GCRY_MD_SHAKE128 : GCRY_MD_SHAKE256, d.data(), len);
    gcry_md_close(h);
#else
    static EVP_MD* md128 = EVP_MD_fetch(nullptr, "SHAKE128", nullptr);
    static EVP_MD* md256 = EVP_MD_fetch(nullptr, "SHAKE256", nullptr);
    EVP_MD_CTX* c = EVP_MD_CTX_new();
    const bool ok = EVP_DigestInit_ex(c, name == "SHAKE128" ? md128 : md256, nullptr) == 1 &&
                    EVP_DigestUpdate(c, p, n) == 1 && EVP_DigestFinalXOF(c, d.data(), len) == 1;
    EVP_MD_CTX_free(c);
    if (!ok)
        throw std::runtime_error("EVP_DigestFinalXOF failed for " + name);
#endif
    return hex_text(d.data(), len);
}

// BLAKE3 of n bytes, `len` bytes of output, in hex, keyed with the 32
// bytes at key where given: Debian's b3sum, run on a file of the bytes.
// On Windows, which has no b3sum, and in the fuzzers, which would spend
// their time starting it, the package's own tree stands in, which the
// Linux test runs check against b3sum and the published vectors.
std::string blake3_ref(const std::uint8_t* p, std::size_t n, std::size_t len, const std::uint8_t* key = nullptr);

// The checksums as their tools print them for standard input: cksum's
// "CRC COUNT" (and cksum -a crc32b's, from Python's zlib), sum -r's and
// sum -s's "SUM BLOCKS". On Windows, which has none of these tools,
// and in the fuzzers the engines' portable forms stand in, which the
// Linux test runs check against the tools.
std::string checksum_ref(const std::string& name, const std::uint8_t* p, std::size_t n);
inline bool is_checksum(const std::string& name)
{
    return name == "CRC" || name == "CRC32B" || name == "BSD" || name == "SYSV";
}

// A reflected CRC of W bits (32 or 64) bit by bit from its parameters:
// the polynomial reflected, the register preset to all ones and
// complemented at the end (CRC-32C's and CRC-64/NVME's), in hex.
inline std::string bitwise_crc(std::uint64_t poly, int width, const std::uint8_t* p, std::size_t n)
{
    const std::uint64_t ones = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
    std::uint64_t c = ones;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ poly : c >> 1;
    }
    c ^= ones;
    std::string out;
    for (int k = width - 4; k >= 0; k -= 4)
        out += "0123456789abcdef"[(c >> k) & 15];
    return out;
}

// CRC-32C: ISA-L's crc32_iscsi where the build links it (it takes the
// register as it is and gives it back so, uncomplemented), else bit by bit.
inline std::string crc32c_ref(const std::uint8_t* p, std::size_t n)
{
#if defined(QAV_HAVE_ISAL)
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t at = 0; at < n;) {  // crc32_iscsi takes an int length
        const std::size_t k = std::min<std::size_t>(n - at, 1u << 30);
        c = crc32_iscsi(const_cast<std::uint8_t*>(p + at), static_cast<int>(k), c);
        at += k;
    }
    char t[9];
    std::snprintf(t, sizeof t, "%08x", static_cast<unsigned>(~c));
    return t;
#else
    return bitwise_crc(0x82F63B78u, 32, p, n);
#endif
}

// CRC-64/NVME, bit by bit from its parameters: there is no other.
inline std::string crc64nvme_ref(const std::uint8_t* p, std::size_t n)
{
    return bitwise_crc(0x9A6C9329AC4BC9B5ull, 64, p, n);
}

// XXH32, XXH64, XXH3 and XXH128, seed 0, in their canonical hex, as
// xxhsum prints them: libxxhash's one-shot calls. Where the build has no
// libxxhash (Windows, the fuzzers) the package's own stands in, which
// the Linux runs check against libxxhash and xxhsum.
inline bool is_xxh(const std::string& name)
{
    return name == "XXH32" || name == "XXH64" || name == "XXH3" || name == "XXH128";
}
inline std::string xxh_ref(const std::string& name, const std::uint8_t* p, std::size_t n)
{
#if defined(QAV_LIBXXHASH)
    if (name == "XXH32") {
        XXH32_canonical_t c;
        XXH32_canonicalFromHash(&c, XXH32(p, n, 0));
        return hex_text(c.digest, sizeof c.digest);
    }
    if (name == "XXH64") {
        XXH64_canonical_t c;
        XXH64_canonicalFromHash(&c, XXH64(p, n, 0));
        return hex_text(c.digest, sizeof c.digest);
    }
    if (name == "XXH3") {
        XXH64_canonical_t c;
        XXH64_canonicalFromHash(&c, XXH3_64bits(p, n));
        return hex_text(c.digest, sizeof c.digest);
    }
    XXH128_canonical_t c;
    XXH128_canonicalFromHash(&c, XXH3_128bits(p, n));
    return hex_text(c.digest, sizeof c.digest);
#else
    const qav::Algorithm* a = qav::find_algorithm(name.data(), name.size());
    std::uint8_t d[16];
    a->digest(p, n, a->digest_size, d);
    return hex_text(d, a->digest_size);
#endif
}

// The reference digest of the algorithm the package names `name`, in the
// package's text form for it.
inline std::string by_name(const std::string& name, const std::uint8_t* p, std::size_t n)
{
    if (is_xxh(name))
        return xxh_ref(name, p, n);
    if (name == "BLAKE3")
        return blake3_ref(p, n, 32);
    if (is_checksum(name))
        return checksum_ref(name, p, n);
    if (name == "CRC32C")
        return crc32c_ref(p, n);
    if (name == "CRC64NVME")
        return crc64nvme_ref(p, n);
    if (name == "SHAKE128" || name == "SHAKE256")
        return shake(name, p, n, name == "SHAKE128" ? 32 : 64);
    if (name == "MD5")
        return md5(p, n);
    if (name == "MD4")
        return md4(p, n);
    if (name == "SHA")
        return sha1(p, n);
#if defined(_WIN32)
    struct Gcry {
        const char* name;
        int algo;
        std::size_t size;
    };
    static const Gcry algos[] = {{"SHA256", GCRY_MD_SHA256, 32},         {"SHA512", GCRY_MD_SHA512, 64},
                                 {"SHA224", GCRY_MD_SHA224, 28},         {"SHA384", GCRY_MD_SHA384, 48},
                                 {"SHA512/224", GCRY_MD_SHA512_224, 28}, {"SHA512/256", GCRY_MD_SHA512_256, 32},
                                 {"RIPEMD160", GCRY_MD_RMD160, 20},      {"SM3", GCRY_MD_SM3, 32},
                                 {"SHA3-224", GCRY_MD_SHA3_224, 28},     {"SHA3-256", GCRY_MD_SHA3_256, 32},
                                 {"SHA3-384", GCRY_MD_SHA3_384, 48},     {"SHA3-512", GCRY_MD_SHA3_512, 64},
                                 {"BLAKE2b", GCRY_MD_BLAKE2B_512, 64},   {"BLAKE2s", GCRY_MD_BLAKE2S_256, 32}};
    for (const auto& a : algos) {
        if (name == a.name) {
            unsigned char d[64];
            gcrypt_digest(a.algo, p, n, d);
            return hex_text(d, a.size);
        }
    }
#else
    // OpenSSL 3's default provider by the names tests/algorithms.h gives,
    // each fetched once (RIPEMD160 is there since 3.0.7).
    // Freed when the process ends, before the leak checker looks.
    struct Fetched {
        std::map<std::string, EVP_MD*> m;
        Fetched()
        {
            for (const listed::Algorithm& a : listed::ALGORITHMS)
                if (a.openssl != nullptr)
                    m[a.name] = EVP_MD_fetch(nullptr, a.openssl, nullptr);
        }
        ~Fetched()
        {
            for (auto& [name, md] : m)
                EVP_MD_free(md);
        }
    };
    static const Fetched fetched_all;
    const auto& fetched = fetched_all.m;
    if (const auto it = fetched.find(name); it != fetched.end()) {
        if (it->second == nullptr)
            throw std::runtime_error("OpenSSL's default provider has no " + name);
        unsigned char d[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (EVP_Digest(p, n, d, &len, it->second, nullptr) != 1)
            throw std::runtime_error("EVP_Digest failed for " + name);
        return hex_text(d, len);
    }
#endif
    throw std::runtime_error("no reference for " + name);
}

// One of the package's algorithms over one compression of its engine: the
// engine's chosen variant, or one variant from its list, with the
// reference it must agree with.
struct Engine {
    std::string name;       // "SHA224" or "SHA224_sha256_shani"
    std::string algorithm;  // the package's name for it
    std::function<std::string(const std::uint8_t*, std::size_t)> ours;
    bool available;
    // One of a set that runs each block function once: every variant under
    // the first algorithm of its engine, the chosen one under the others.
    bool once;
    std::string theirs(const std::uint8_t* p, std::size_t n) const { return by_name(algorithm, p, n); }
};

inline void PrintTo(const Engine& e, std::ostream* os) { *os << e.name; }

// Whether a run insists on a CPU variant: QAV_REQUIRE_VARIANTS lists names
// (sha1_armce,sha256_armce) whose tests fail, not skip, where the CPU lacks
// them, so a run under an emulator that should have them cannot pass
// without testing them.
inline bool required(const std::string& variant)
{
    const char* list = std::getenv("QAV_REQUIRE_VARIANTS");
    if (list == nullptr)
        return false;
    const std::string all = std::string(",") + list + ",";
    return all.find("," + variant + ",") != std::string::npos;
}

// A test name from an algorithm's: letters and digits, the rest as _.
inline std::string ident(std::string s)
{
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

template <class A>
void add_engines(std::vector<Engine>& out, std::vector<const void*>& seen)
{
    const std::string alg = A::NAMES.name;
    const void* engine = A::Engine::variants.data();
    const bool first = std::find(seen.begin(), seen.end(), engine) == seen.end();
    seen.push_back(engine);
    out.push_back({ident(alg), alg,
                   [](const std::uint8_t* p, std::size_t n) {
                       char t[qav::TEXT_SIZE<A>];
                       qav::digest_text<A>(p, n, t);
                       return std::string(t, sizeof t);
                   },
                   true, !first});
    for (const auto& v : A::Engine::variants) {
        const auto fn = v.compress;
        out.push_back({ident(alg) + "_" + v.name, alg,
                       [fn](const std::uint8_t* p, std::size_t n) {
                           std::uint8_t d[A::DIGEST];
                           qav::digest_bytes_with<A>(fn, p, n, d);
                           char t[qav::TEXT_SIZE<A>];
                           qav::render(A::FORM, d, A::DIGEST, t);
                           return std::string(t, sizeof t);
                       },
                       qav::cpu::has(v.needs), first});
    }
}

template <class... A>
std::vector<Engine> engines_of(qav::DescriptionList<A...>)
{
    std::vector<Engine> out;
    std::vector<const void*> seen;
    (add_engines<A>(out, seen), ...);
    return out;
}

// Every algorithm of the table, over its chosen compression and over every
// variant its engine lists, whether or not this CPU runs it.
inline const std::vector<Engine>& engines()
{
    static const std::vector<Engine> all = engines_of(qav::Descriptions{});
    return all;
}

// The variant an engine test runs: the part of its name after the algorithm's.
inline std::string variant_of(const Engine& e)
{
    const std::string prefix = ident(e.algorithm) + "_";
    return e.name.rfind(prefix, 0) == 0 ? e.name.substr(prefix.size()) : "";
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

// The bytes of a digest text: hex digits in either case, blanks ignored.
inline std::vector<std::uint8_t> unhex(const std::string& t)
{
    std::vector<std::uint8_t> out;
    int half = -1;
    for (char c : t) {
        if (c == ' ')
            continue;
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (half < 0) {
            half = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(half << 4 | v));
            half = -1;
        }
    }
    return out;
}

// The reference digest's bytes: for the checksums that print a decimal
// sum, that sum's big-endian bytes, as cksum --raw writes them.
// The same from the reference's text, by_name's answer.
inline std::vector<std::uint8_t> raw_of_text(const std::string& name, const std::string& text)
{
    if (is_checksum(name)) {
        const unsigned long v = std::stoul(text);
        if (name == "CRC" || name == "CRC32B")
            return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                    static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
        return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    }
    return unhex(text);
}

inline std::vector<std::uint8_t> raw_by_name(const std::string& name, const std::uint8_t* p, std::size_t n)
{
    return raw_of_text(name, by_name(name, p, n));
}

// Keyed BLAKE2b-512 or BLAKE2s-256 (RFC 7693) with a key of 0 to 64 (32)
// bytes: OpenSSL's BLAKE2BMAC and BLAKE2SMAC (libgcrypt's keyed BLAKE2 on
// Windows); no key is the plain digest.
inline std::vector<std::uint8_t> blake2_keyed_ref(const std::string& name, const std::uint8_t* key, std::size_t kn,
                                                  const std::uint8_t* p, std::size_t n)
{
    if (kn == 0)
        return raw_by_name(name, p, n);
    const std::size_t size = name == "BLAKE2b" ? 64 : 32;
    std::vector<std::uint8_t> out(size);
#if defined(_WIN32)
    // libgcrypt keys BLAKE2 through its digest handle.
    const int algo = name == "BLAKE2b" ? GCRY_MD_BLAKE2B_512 : GCRY_MD_BLAKE2S_256;
    gcry_md_hd_t h;
    if (gcry_md_open(&h, algo, 0) != 0 || gcry_md_setkey(h, key, kn) != 0)
        throw std::runtime_error("libgcrypt has no keyed " + name);
    gcry_md_write(h, p, n);
    std::memcpy(out.data(), gcry_md_read(h, algo), size);
    gcry_md_close(h);
#else
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, name == "BLAKE2b" ? "BLAKE2BMAC" : "BLAKE2SMAC", nullptr);
    EVP_MAC_CTX* c = mac != nullptr ? EVP_MAC_CTX_new(mac) : nullptr;
    std::size_t len = 0;
    const bool ok = c != nullptr && EVP_MAC_init(c, key, kn, nullptr) == 1 && EVP_MAC_update(c, p, n) == 1 &&
                    EVP_MAC_final(c, out.data(), &len, out.size()) == 1 && len == size;
    EVP_MAC_CTX_free(c);
    EVP_MAC_free(mac);
    if (!ok)
        throw std::runtime_error("OpenSSL's keyed " + name + " failed");
#endif
    return out;
}

// The reference: libb2's blake2b() and blake2s(), any digest length and
// key. Where the build has no libb2 (i386) OpenSSL answers what it can:
// BLAKE2B-512 and BLAKE2S-256 for full digests without a key, its
// BLAKE2BMAC and BLAKE2SMAC for any length with a key; on Windows
// libgcrypt, for the digest lengths it names. A case of none is skipped
// (the self-test still covers those).
inline bool blake2_ref(bool big, const std::uint8_t* p, std::size_t n, std::size_t d, const std::uint8_t* key,
               std::size_t kk, std::string& out)
{
    std::uint8_t md[64];
#if defined(QAV_LIBB2)
    const int rc = big ? blake2b(md, p, kk ? key : nullptr, d, n, kk) : blake2s(md, p, kk ? key : nullptr, d, n, kk);
    if (rc != 0)
        throw std::runtime_error("libb2 refused the case");
    out = hex_text(md, d);
    return true;
#elif !defined(_WIN32)
    if (kk > 0) {
        EVP_MAC* mac = EVP_MAC_fetch(nullptr, big ? "BLAKE2BMAC" : "BLAKE2SMAC", nullptr);
        EVP_MAC_CTX* ctx = mac != nullptr ? EVP_MAC_CTX_new(mac) : nullptr;
        std::size_t size = d, len = 0;
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_END};
        const bool ok = ctx != nullptr && EVP_MAC_init(ctx, key, kk, params) == 1 && EVP_MAC_update(ctx, p, n) == 1 &&
                        EVP_MAC_final(ctx, md, &len, sizeof md) == 1 && len == d;
        EVP_MAC_CTX_free(ctx);
        EVP_MAC_free(mac);
        if (!ok)
            throw std::runtime_error("OpenSSL's BLAKE2 MAC refused the case");
        out = hex_text(md, len);
        return true;
    }
    if (d != (big ? 64u : 32u))
        return false;
    unsigned int len = 0;
    EVP_MD* md_alg = EVP_MD_fetch(nullptr, big ? "BLAKE2B-512" : "BLAKE2S-256", nullptr);
    const bool ok = md_alg != nullptr && EVP_Digest(p, n, md, &len, md_alg, nullptr) == 1;
    EVP_MD_free(md_alg);
    if (!ok)
        throw std::runtime_error("OpenSSL has no BLAKE2 digest");
    out = hex_text(md, len);
    return true;
#else
    // libgcrypt: the digest lengths it names, keyed or not.
    static const bool ready = [] {
        const bool ok = gcry_check_version(nullptr) != nullptr;
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return ok;
    }();
    struct Algo {
        bool big;
        std::size_t d;
        int algo;
    };
    static const Algo algos[] = {{true, 20, GCRY_MD_BLAKE2B_160},  {true, 32, GCRY_MD_BLAKE2B_256},
                                 {true, 48, GCRY_MD_BLAKE2B_384},  {true, 64, GCRY_MD_BLAKE2B_512},
                                 {false, 16, GCRY_MD_BLAKE2S_128}, {false, 20, GCRY_MD_BLAKE2S_160},
                                 {false, 28, GCRY_MD_BLAKE2S_224}, {false, 32, GCRY_MD_BLAKE2S_256}};
    for (const Algo& a : algos) {
        if (a.big != big || a.d != d)
            continue;
        gcry_md_hd_t h;
        if (!ready || gcry_md_open(&h, a.algo, 0) != 0)
            throw std::runtime_error("libgcrypt has no BLAKE2");
        if (kk > 0 && gcry_md_setkey(h, key, kk) != 0) {
            gcry_md_close(h);
            throw std::runtime_error("libgcrypt refused the BLAKE2 key");
        }
        gcry_md_write(h, p, n);
        std::memcpy(md, gcry_md_read(h, a.algo), d);
        gcry_md_close(h);
        out = hex_text(md, d);
        return true;
    }
    return false;
#endif
}

// HMAC as RFC 2104 builds it on a reference digest with block size B.
inline std::vector<std::uint8_t> hmac_over(const std::string& name, std::size_t B, const std::uint8_t* key,
                                           std::size_t kn, const std::uint8_t* p, std::size_t n)
{
    std::vector<std::uint8_t> k0 = kn > B ? raw_by_name(name, key, kn) : std::vector<std::uint8_t>(key, key + kn);
    k0.resize(B, 0);
    std::vector<std::uint8_t> in(B), out(B);
    for (std::size_t i = 0; i < B; ++i) {
        in[i] = k0[i] ^ 0x36;
        out[i] = k0[i] ^ 0x5C;
    }
    in.insert(in.end(), p, p + n);
    const auto inner = raw_by_name(name, in.data(), in.size());
    out.insert(out.end(), inner.begin(), inner.end());
    return raw_by_name(name, out.data(), out.size());
}

// The reference HMAC's bytes: OpenSSL's HMAC(), but for MD4, which
// OpenSSL 3 keeps in its legacy provider, and on Windows, where the
// reference digests are libgcrypt's: there RFC 2104's construction over
// the reference digest.
inline std::vector<std::uint8_t> hmac(const std::string& name, const std::uint8_t* key, std::size_t kn,
                                      const std::uint8_t* p, std::size_t n)
{
    // BLAKE2 and BLAKE3 in their own keyed modes; a longer key (BLAKE2b 64
    // bytes, BLAKE2s 32) or a BLAKE3 key of other than 32 bytes digested first.
    if (name == "BLAKE3") {
        std::vector<std::uint8_t> k = kn == 32 ? std::vector<std::uint8_t>(key, key + kn) : unhex(blake3_ref(key, kn, 32));
        return unhex(blake3_ref(p, n, 32, k.data()));
    }
    if (name == "BLAKE2b" || name == "BLAKE2s") {
        const std::size_t max = name == "BLAKE2b" ? 64 : 32;
        std::vector<std::uint8_t> k = kn > max ? raw_by_name(name, key, kn) : std::vector<std::uint8_t>(key, key + kn);
        return blake2_keyed_ref(name, k.data(), k.size(), p, n);
    }
    // The block each pads its key to: SHA-3's is its rate (FIPS 202).
    const std::size_t B = name == "SHA512" || name == "SHA384" || name.rfind("SHA512/", 0) == 0 ? 128
                          : name == "SHA3-224"                                                ? 144
                          : name == "SHA3-256"                                                ? 136
                          : name == "SHA3-384"                                                ? 104
                          : name == "SHA3-512"                                                ? 72
                                                                                              : 64;
#if !defined(_WIN32)
    struct Evp {
        const char* name;
        const EVP_MD* (*md)();
    };
    static const Evp algos[] = {{"MD5", EVP_md5},       {"SHA", EVP_sha1},       {"SHA256", EVP_sha256},
                                {"SHA512", EVP_sha512}, {"SHA224", EVP_sha224},  {"SHA384", EVP_sha384},
                                {"SHA512/224", EVP_sha512_224}, {"SHA512/256", EVP_sha512_256},
                                {"RIPEMD160", EVP_ripemd160}, {"SM3", EVP_sm3},
                                {"SHA3-224", EVP_sha3_224},   {"SHA3-256", EVP_sha3_256},
                                {"SHA3-384", EVP_sha3_384},   {"SHA3-512", EVP_sha3_512}};
    for (const auto& a : algos) {
        if (name == a.name) {
            unsigned char d[EVP_MAX_MD_SIZE];
            unsigned int len = 0;
            // HMAC() takes a null data pointer for no data, not a null key.
            static const unsigned char none = 0;
            if (HMAC(a.md(), kn > 0 ? key : &none, static_cast<int>(kn), n > 0 ? p : &none, n, d, &len) == nullptr)
                throw std::runtime_error("HMAC failed for " + name);
            return std::vector<std::uint8_t>(d, d + len);
        }
    }
#endif
    return hmac_over(name, B, key, kn, p, n);
}

// The digest of `length` bytes that a name with a length asks for
// (SHAKE128-N, BLAKE2b-N, BLAKE3-N, ...), in hex; false where this build
// has no reference for it (BLAKE2 without libb2).
inline bool sized_ref(const std::string& name, const std::uint8_t* p, std::size_t n, std::size_t length,
                      std::string& out)
{
    if (name == "SHAKE128" || name == "SHAKE256") {
        out = shake(name, p, n, length);
        return true;
    }
    if (name == "BLAKE3") {
        out = blake3_ref(p, n, length);
        return true;
    }
    if (name == "BLAKE2b" || name == "BLAKE2s")
        return blake2_ref(name == "BLAKE2b", p, n, length, nullptr, 0, out);
    throw std::runtime_error(name + " has no digest lengths of its own");
}

// The keyed digest of `length` bytes that the HMAC functions give for
// BLAKE2-N and BLAKE3-N: the key as hmac() takes it for the full length.
inline bool keyed_sized_ref(const std::string& name, const std::uint8_t* key, std::size_t kn, const std::uint8_t* p,
                            std::size_t n, std::size_t length, std::string& out)
{
    if (name == "BLAKE3") {
        std::vector<std::uint8_t> k = kn == 32 ? std::vector<std::uint8_t>(key, key + kn) : unhex(blake3_ref(key, kn, 32));
        out = blake3_ref(p, n, length, k.data());
        return true;
    }
    if (name == "BLAKE2b" || name == "BLAKE2s") {
        const std::size_t max = name == "BLAKE2b" ? 64 : 32;
        std::vector<std::uint8_t> k = kn > max ? raw_by_name(name, key, kn) : std::vector<std::uint8_t>(key, key + kn);
        return blake2_ref(name == "BLAKE2b", p, n, length, k.data(), k.size(), out);
    }
    throw std::runtime_error(name + " has no keyed mode of its own");
}

}  // namespace ref

// Windows, and the fuzzers, which would spend their time starting tools.
#if defined(_WIN32) || defined(QAV_REF_IN_PROCESS)
#include "digest/qavblake3.h"
#include "engine/qavcrc.h"
#include <cstdio>
inline std::string ref::blake3_ref(const std::uint8_t* p, std::size_t n, std::size_t len, const std::uint8_t* key)
{
    std::vector<std::uint8_t> d(len);
    if (key != nullptr)
        qav::blake3::keyed_hash(key, p, n, d.data(), len);
    else
        qav::blake3::hash(p, n, d.data(), len);
    return hex_text(d.data(), len);
}

inline std::string ref::checksum_ref(const std::string& name, const std::uint8_t* p, std::size_t n)
{
    namespace e = qav::engine;
    char t[64];
    std::uint32_t s = 0;
    if (name == "CRC32B") {
        s = e::Crc32b::INIT;
        e::crc32b::compress_portable(&s, p, n);
        std::snprintf(t, sizeof t, "%u %llu", static_cast<unsigned>(e::Crc32b::final(s)),
                      static_cast<unsigned long long>(n));
    } else if (name == "CRC") {
        e::cksum::compress_portable(&s, p, n);
        std::snprintf(t, sizeof t, "%u %llu", static_cast<unsigned>(e::Cksum::final(s, n)),
                      static_cast<unsigned long long>(n));
    } else if (name == "BSD") {
        e::bsdsum::compress_portable(&s, p, n);
        std::snprintf(t, sizeof t, "%05u %5llu", static_cast<unsigned>(e::BsdSum::final(s)),
                      static_cast<unsigned long long>(e::sum_blocks(n, 1024)));
    } else {
        e::sysvsum::compress_portable(&s, p, n);
        std::snprintf(t, sizeof t, "%u %llu", static_cast<unsigned>(e::SysvSum::final(s)),
                      static_cast<unsigned long long>(e::sum_blocks(n, 512)));
    }
    return t;
}
#else
#include <cstdio>
#include <unistd.h>
namespace ref {
// What `command` prints, less its final newline, run with the n bytes at
// p in the file "$DATA" (and the 32 bytes at key in the file "$KEY").
inline std::string tool_output(std::string command, const std::uint8_t* p, std::size_t n,
                               const std::uint8_t* key = nullptr)
{
    char path[] = "/tmp/qav_ref.XXXXXX", keypath[] = "/tmp/qav_refkey.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || (n > 0 && write(fd, p, n) != static_cast<ssize_t>(n)) || close(fd) != 0)
        throw std::runtime_error("no temporary file for " + command);
    if (key != nullptr) {
        const int kfd = mkstemp(keypath);
        if (kfd < 0 || write(kfd, key, 32) != 32 || close(kfd) != 0)
            throw std::runtime_error("no temporary file for a key");
        command = "KEY=" + std::string(keypath) + "; " + command;
    }
    FILE* f = popen(("DATA=" + std::string(path) + "; " + command).c_str(), "r");
    std::string out;
    char buf[4096];
    for (std::size_t got; f != nullptr && (got = std::fread(buf, 1, sizeof buf, f)) > 0;)
        out.append(buf, got);
    const int rc = f != nullptr ? pclose(f) : -1;
    unlink(path);
    if (key != nullptr)
        unlink(keypath);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    if (rc != 0)
        throw std::runtime_error("failed: " + command);
    return out;
}
}  // namespace ref

inline std::string ref::blake3_ref(const std::uint8_t* p, std::size_t n, std::size_t len, const std::uint8_t* key)
{
    std::string cmd = "b3sum --no-names -l " + std::to_string(len) + " \"$DATA\"";
    if (key != nullptr)
        cmd += " --keyed < \"$KEY\"";
    std::string out = tool_output(cmd, p, n, key);
    if (out.size() != 2 * len)
        throw std::runtime_error("b3sum gave " + out);
    return out;
}

inline std::string ref::checksum_ref(const std::string& name, const std::uint8_t* p, std::size_t n)
{
    if (name == "CRC32B")
        return tool_output("python3 -c 'import sys, zlib; d = sys.stdin.buffer.read(); print(zlib.crc32(d), len(d))'"
                           " < \"$DATA\"",
                           p, n);
    return tool_output(std::string(name == "CRC" ? "cksum" : name == "BSD" ? "sum -r" : "sum -s") + " < \"$DATA\"", p, n);
}
#endif
