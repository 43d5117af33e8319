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

namespace {

std::uint8_t* store_words(const Algorithm& algo, const StateWords& w, std::uint8_t* o) noexcept
{
    for (std::size_t i = 0; i < algo.state_words; ++i, o += algo.word_size) {
        if (algo.word_size == 4)
            store_le32(o, w.w32[i]);
        else
            store_le64(o, w.w64[i]);
    }
    return o;
}

const std::uint8_t* load_words(const Algorithm& algo, const std::uint8_t* in, StateWords& w) noexcept
{
    for (std::size_t i = 0; i < algo.state_words; ++i, in += algo.word_size) {
        if (algo.word_size == 4)
            w.w32[i] = load_le32(in);
        else
            w.w64[i] = load_le64(in);
    }
    return in;
}

}  // namespace

std::size_t context_size(const Algorithm& algo, bool hmac) noexcept
{
    const std::size_t words = algo.word_size * algo.state_words;
    return CONTEXT_HEAD + words + algo.block_size + (hmac ? words : 0) + CONTEXT_CHECK;
}

std::size_t encode_context(const Algorithm& algo, const Progress& p, char* out) noexcept
{
    auto* o = reinterpret_cast<std::uint8_t*>(out);
    std::memcpy(o, CONTEXT_TAG, sizeof CONTEXT_TAG);
    o[sizeof CONTEXT_TAG] = static_cast<std::uint8_t>(algo.id | (p.hmac ? CONTEXT_HMAC : 0));
    store_le64(o + 8, p.stream.count);
    o = store_words(algo, p.stream.state, o + CONTEXT_HEAD);
    std::memcpy(o, p.stream.pending, algo.block_size);
    o += algo.block_size;
    if (p.hmac)
        o = store_words(algo, p.outer.state, o);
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
    Stream& s = out.stream;
    s.count = load_le64(in + 8);
    in = load_words(*algo, in + CONTEXT_HEAD, s.state);
    // Past the pending bytes, a context made here holds only zeros.
    const std::size_t have = static_cast<std::size_t>(s.count % algo->block_size);
    for (std::size_t i = have; i < algo->block_size; ++i)
        if (in[i] != 0)
            return nullptr;
    std::memset(s.pending, 0, sizeof s.pending);
    std::memcpy(s.pending, in, have);
    in += algo->block_size;
    out.hmac = hmac;
    if (hmac) {
        load_words(*algo, in, out.outer.state);
        out.outer.count = algo->block_size;
        std::memset(out.outer.pending, 0, sizeof out.outer.pending);
    }
    return algo;
}

}  // namespace qav
