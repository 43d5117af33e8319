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

std::size_t context_size(const Algorithm& algo) noexcept
{
    return CONTEXT_HEAD + algo.word_size * algo.state_words + algo.block_size + CONTEXT_CHECK;
}

std::size_t encode_context(const Algorithm& algo, const Stream& s, char* out) noexcept
{
    auto* o = reinterpret_cast<std::uint8_t*>(out);
    std::memcpy(o, CONTEXT_TAG, sizeof CONTEXT_TAG);
    o[sizeof CONTEXT_TAG] = algo.id;
    store_le64(o + 8, s.count);
    o += CONTEXT_HEAD;
    for (std::size_t i = 0; i < algo.state_words; ++i, o += algo.word_size) {
        if (algo.word_size == 4)
            store_le32(o, s.state.w32[i]);
        else
            store_le64(o, s.state.w64[i]);
    }
    std::memcpy(o, s.pending, algo.block_size);
    o += algo.block_size;
    const std::size_t n = context_size(algo);
    store_le32(o, crc32c(reinterpret_cast<const std::uint8_t*>(out), n - CONTEXT_CHECK));
    return n;
}

const Algorithm* decode_context(const char* p, std::size_t n, Stream& s) noexcept
{
    if (p == nullptr || n < CONTEXT_HEAD || std::memcmp(p, CONTEXT_TAG, sizeof CONTEXT_TAG) != 0)
        return nullptr;
    const auto* in = reinterpret_cast<const std::uint8_t*>(p);
    const Algorithm* algo = algorithm_by_id(in[sizeof CONTEXT_TAG]);
    if (algo == nullptr || n != context_size(*algo) || load_le32(in + n - CONTEXT_CHECK) != crc32c(in, n - CONTEXT_CHECK))
        return nullptr;
    s.count = load_le64(in + 8);
    in += CONTEXT_HEAD;
    for (std::size_t i = 0; i < algo->state_words; ++i, in += algo->word_size) {
        if (algo->word_size == 4)
            s.state.w32[i] = load_le32(in);
        else
            s.state.w64[i] = load_le64(in);
    }
    // Past the pending bytes, a context made here holds only zeros.
    const std::size_t have = static_cast<std::size_t>(s.count % algo->block_size);
    for (std::size_t i = have; i < algo->block_size; ++i)
        if (in[i] != 0)
            return nullptr;
    std::memset(s.pending, 0, sizeof s.pending);
    std::memcpy(s.pending, in, have);
    return algo;
}

}  // namespace qav
