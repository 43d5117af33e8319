// Each algorithm of the package once, with what the tests, the benchmarks
// and qavsum call it: the table's name, qavsum's tag and the length of its
// digest there in hex digits (0 for a checksum, printed as its text; no
// tag where qavsum has none), and OpenSSL's name (none where OpenSSL has
// no such digest). tests/reference.h fetches its references by these
// names, bench/peer.h its EVP peers, and a unit test holds qavsum's table
// and the package's to this list.
#pragma once

#include <cstring>

namespace listed {

struct Algorithm {
    const char* name;     // the package's, as its table names it
    const char* tag;      // qavsum's BSD tag; null for none
    int hex_digits;       // qavsum's digest length; 0 for a checksum
    const char* openssl;  // OpenSSL's name; null for none
};

inline constexpr Algorithm ALGORITHMS[] = {
    {"MD5", "MD5", 32, "MD5"},
    {"MD4", "MD4", 32, "MD4"},
    {"SHA", "SHA1", 40, "SHA1"},
    {"SHA256", "SHA256", 64, "SHA256"},
    {"SHA512", "SHA512", 128, "SHA512"},
    {"SHA224", "SHA224", 56, "SHA224"},
    {"SHA384", "SHA384", 96, "SHA384"},
    {"SHA512/224", nullptr, 0, "SHA512-224"},
    {"SHA512/256", nullptr, 0, "SHA512-256"},
    {"RIPEMD160", "RMD160", 40, "RIPEMD160"},
    {"SM3", "SM3", 64, "SM3"},
    {"SHA3-224", "SHA3-224", 56, "SHA3-224"},
    {"SHA3-256", "SHA3-256", 64, "SHA3-256"},
    {"SHA3-384", "SHA3-384", 96, "SHA3-384"},
    {"SHA3-512", "SHA3-512", 128, "SHA3-512"},
    {"SHAKE128", "SHAKE128", 64, "SHAKE128"},
    {"SHAKE256", "SHAKE256", 128, "SHAKE256"},
    {"BLAKE2b", "BLAKE2b", 128, "BLAKE2B-512"},
    {"BLAKE2s", "BLAKE2s", 64, "BLAKE2S-256"},
    {"BLAKE3", "BLAKE3", 64, nullptr},
    {"CRC", "CRC", 0, nullptr},
    {"CRC32B", "CRC32B", 0, nullptr},
    {"BSD", "BSD", 0, nullptr},
    {"SYSV", "SYSV", 0, nullptr},
    {"CRC32C", "CRC32C", 8, nullptr},
    {"CRC64NVME", "CRC64NVME", 16, nullptr},
    {"XXH32", "XXH32", 8, nullptr},
    {"XXH64", "XXH64", 16, nullptr},
    {"XXH3", "XXH3", 16, nullptr},
    {"XXH128", "XXH128", 32, nullptr},
};

// The entry of the package's name, or null.
inline const Algorithm* find(const char* name) noexcept
{
    for (const Algorithm& a : ALGORITHMS)
        if (std::strcmp(a.name, name) == 0)
            return &a;
    return nullptr;
}

// OpenSSL's name for the package's, or null.
inline const char* openssl_name(const char* name) noexcept
{
    const Algorithm* a = find(name);
    return a != nullptr ? a->openssl : nullptr;
}

}  // namespace listed
