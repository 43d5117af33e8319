#include "qavhmac.h"

#include <cstring>

namespace qav {
namespace {

// A memset the compiler may not drop as a dead store.
void volatile_zero(void* p, std::size_t n) noexcept
{
    std::memset(p, 0, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

}  // namespace

void hmac_init(const Algorithm& algo, const std::uint8_t* key, std::size_t n, Stream& inner, Stream& outer,
               std::size_t length) noexcept
{
    if (algo.keyed_init != nullptr) {
        algo.keyed_init(inner, key, n, length != 0 ? length : algo.digest_size);
        return;
    }
    const std::size_t B = algo.block_size;
    alignas(16) std::uint8_t k0[MAX_HMAC_BLOCK] = {};
    if (n > B) {
        Stream s;
        algo.init(s, algo.digest_size);
        algo.update(s, key, n);
        algo.final(s, k0);
    } else if (n > 0) {
        std::memcpy(k0, key, n);
    }
    alignas(16) std::uint8_t pad[MAX_HMAC_BLOCK];
    for (std::size_t i = 0; i < B; ++i)
        pad[i] = k0[i] ^ 0x36;
    algo.init(inner, algo.digest_size);
    algo.update(inner, pad, B);
    for (std::size_t i = 0; i < B; ++i)
        pad[i] = k0[i] ^ 0x5C;
    algo.init(outer, algo.digest_size);
    algo.update(outer, pad, B);
    // The key's traces are not left on the stack.
    volatile_zero(k0, sizeof k0);
    volatile_zero(pad, sizeof pad);
}

void hmac_final(const Algorithm& algo, Stream& inner, Stream& outer, std::uint8_t* mac) noexcept
{
    if (algo.keyed_init != nullptr) {
        algo.final(inner, mac);
        return;
    }
    std::uint8_t d[MAX_DIGEST];
    algo.final(inner, d);
    algo.update(outer, d, algo.digest_size);
    algo.final(outer, mac);
}

void hmac(const Algorithm& algo, const std::uint8_t* key, std::size_t kn, const std::uint8_t* p, std::size_t n,
          std::uint8_t* mac, std::size_t length) noexcept
{
    Stream inner, outer;
    hmac_init(algo, key, kn, inner, outer, length);
    algo.update(inner, p, n);
    hmac_final(algo, inner, outer, mac);
}

}  // namespace qav
