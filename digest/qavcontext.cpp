// The context of the incremental functions: its layout is in qavcontext.h.
#include "qavcontext.h"
#include "engine/qavbytes.h"

#include <array>
#include <cstring>

namespace qav {
namespace {

// The reflected polynomial of CRC-32C, 0x1EDC6F41.
constexpr std::uint32_t CRC32C_POLY = 0x82F63B78;

constexpr std::array<std::uint32_t, 256> crc_table()
{
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t c = b;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? (c >> 1) ^ CRC32C_POLY : c >> 1;
        t[b] = c;
    }
    return t;
}

constexpr auto CRC_TABLE = crc_table();

}  // namespace

std::uint32_t crc32c(const std::uint8_t* p, std::size_t n) noexcept
{
    std::uint32_t c = 0xFFFFFFFF;
    for (std::size_t i = 0; i < n; ++i)
        c = CRC_TABLE[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

std::size_t context_size(const Algorithm& algo, bool hmac) noexcept
{
    // A keyed mode of the algorithm's own needs no outer stream.
    const bool outer = hmac && algo.keyed_init == nullptr;
    return CONTEXT_HEAD + algo.stream_size * (outer ? 2 : 1) + CONTEXT_CHECK;
}

std::size_t encode_context(const Algorithm& algo, const Progress& p, char* out) noexcept
{
    auto* o = reinterpret_cast<std::uint8_t*>(out);
    std::memcpy(o, CONTEXT_TAG, sizeof CONTEXT_TAG);
    o[sizeof CONTEXT_TAG] = static_cast<std::uint8_t>(algo.id | (p.hmac ? CONTEXT_HMAC : 0));
    o += CONTEXT_HEAD;
    algo.encode(p.stream, o);
    o += algo.stream_size;
    if (p.hmac && algo.keyed_init == nullptr) {
        algo.encode(p.outer, o);
        o += algo.stream_size;
    }
    const std::size_t n = context_size(algo, p.hmac);
    store_le32(o, crc32c(reinterpret_cast<const std::uint8_t*>(out), n - CONTEXT_CHECK));
    return n;
}

const Algorithm* decode_context(const char* p, std::size_t n, Progress& out) noexcept
{
    if (p == nullptr || n < CONTEXT_HEAD || std::memcmp(p, CONTEXT_TAG, sizeof CONTEXT_TAG) != 0)
        return nullptr;
    const auto* in = reinterpret_cast<const std::uint8_t*>(p);
    const std::uint8_t tag = in[sizeof CONTEXT_TAG];
    const bool hmac = (tag & CONTEXT_HMAC) != 0;
    const Algorithm* algo = algorithm_by_id(static_cast<std::uint8_t>(tag & ~CONTEXT_HMAC));
    if (algo == nullptr || (hmac && !algo->hmac) || n != context_size(*algo, hmac) ||
        load_le32(in + n - CONTEXT_CHECK) != crc32c(in, n - CONTEXT_CHECK))
        return nullptr;
    in += CONTEXT_HEAD;
    if (!algo->decode(in, out.stream))
        return nullptr;
    out.hmac = hmac;
    if (hmac && algo->keyed_init == nullptr && !algo->decode(in + algo->stream_size, out.outer))
        return nullptr;
    return algo;
}

}  // namespace qav
