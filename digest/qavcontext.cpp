// The context of the incremental functions: its layout is in qavcontext.h.
#include "qavcontext.h"
#include "engine/qavbytes.h"

#include <cstring>

namespace qav {

std::size_t context_size(const Algorithm& algo) noexcept
{
    return CONTEXT_HEAD + algo.word_size * algo.state_words + algo.block_size;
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
    return context_size(algo);
}

const Algorithm* decode_context(const char* p, std::size_t n, Stream& s) noexcept
{
    if (p == nullptr || n < CONTEXT_HEAD || std::memcmp(p, CONTEXT_TAG, sizeof CONTEXT_TAG) != 0)
        return nullptr;
    const auto* in = reinterpret_cast<const std::uint8_t*>(p);
    const Algorithm* algo = algorithm_by_id(in[sizeof CONTEXT_TAG]);
    if (algo == nullptr || n != context_size(*algo))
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
