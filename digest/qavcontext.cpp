// The context of the incremental functions: its layout is in qavcontext.h.
#include "qavcontext.h"
#include "qavhmac.h"
#include "engine/qavbytes.h"
#include "engine/qavcrc.h"

#include <cstring>

namespace qav {

std::uint32_t crc32c(const std::uint8_t* p, std::size_t n) noexcept
{
    using engine::Crc32c;
    Crc32c::Word c = Crc32c::INIT;
    if (n > 0)
        Crc32c::compress(&c, p, n);
    return Crc32c::final(c);
}

std::size_t context_size(const Algorithm& algo, bool hmac) noexcept
{
    // A keyed mode of the algorithm's own needs no outer stream.
    const bool outer = hmac && algo.keyed_init == nullptr;
    return CONTEXT_HEAD + algo.codec->size * (outer ? 2 : 1) + CONTEXT_CHECK;
}

std::size_t encode_context(const Algorithm& algo, const Progress& p, char* out) noexcept
{
    auto* o = reinterpret_cast<std::uint8_t*>(out);
    std::memcpy(o, CONTEXT_TAG, sizeof CONTEXT_TAG);
    o[sizeof CONTEXT_TAG] = static_cast<std::uint8_t>(algo.id | (p.hmac ? CONTEXT_HMAC : 0));
    o += CONTEXT_HEAD;
    algo.codec->encode(p.stream, o);
    o += algo.codec->size;
    if (p.hmac && algo.keyed_init == nullptr) {
        algo.codec->encode(p.outer, o);
        o += algo.codec->size;
    }
    const std::size_t n = context_size(algo, p.hmac);
    seal_context(out, n);
    return n;
}

void progress_final(const Algorithm& algo, Progress& p, std::uint8_t* digest) noexcept
{
    if (p.hmac)
        hmac_final(algo, p.stream, p.outer, digest);
    else
        algo.final(p.stream, digest);
}

void seal_context(char* p, std::size_t n) noexcept
{
    auto* o = reinterpret_cast<std::uint8_t*>(p);
    store_le32(o + n - CONTEXT_CHECK, crc32c(o, n - CONTEXT_CHECK));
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
    if (!algo->codec->decode(in, out.stream))
        return nullptr;
    out.hmac = hmac;
    if (hmac && algo->keyed_init == nullptr && !algo->codec->decode(in + algo->codec->size, out.outer))
        return nullptr;
    return algo;
}

}  // namespace qav
