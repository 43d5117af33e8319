// The incremental functions QAVDigestInit, QAVDigestUpdate and
// QAVDigestFinal, and the context they pass between them.
#include "qavcontext.h"
#include "qavbytes.h"
#include "qaventry.h"

#include <cstring>

namespace qav {

std::size_t CONTEXT_SIZE(const AlgoRow& algo) noexcept
{
    return CONTEXT_HEAD + algo.word_size * algo.state_words + algo.block_size;
}

std::size_t ENCODE_CONTEXT(const AlgoRow& algo, const Stream& s, char* out) noexcept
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
    return CONTEXT_SIZE(algo);
}

const AlgoRow* DECODE_CONTEXT(const char* p, std::size_t n, Stream& s) noexcept
{
    if (p == nullptr || n < CONTEXT_HEAD || std::memcmp(p, CONTEXT_TAG, sizeof CONTEXT_TAG) != 0)
        return nullptr;
    const auto* in = reinterpret_cast<const std::uint8_t*>(p);
    const AlgoRow* algo = ALGORITHM_BY_ID(in[sizeof CONTEXT_TAG]);
    if (algo == nullptr || n != CONTEXT_SIZE(*algo))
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

namespace {

HostRet HAND_BACK(const char* bytes, std::size_t n, HostString* result) noexcept
{
    return COPYRESULT(bytes, n, n, *result) == 0 ? RC_OK : RC_STORAGE;
}

HostRet HAND_BACK_CONTEXT(const AlgoRow& algo, const Stream& s, HostString* result) noexcept
{
    char ctx[CONTEXT_MAX];
    const std::size_t n = ENCODE_CONTEXT(algo, s, ctx);
    return HAND_BACK(ctx, n, result);
}

// The context in the first argument, or null.
const AlgoRow* CONTEXT_ARG(HostCount argc, HostArgs argv, Stream& s) noexcept
{
    if (argc < 1 || argv[0].strptr == nullptr)
        return nullptr;
    return DECODE_CONTEXT(argv[0].strptr, argv[0].strlength, s);
}

}  // namespace
}  // namespace qav

QAV_ENTRY(QAVDigestInit)
{
    const bool named = argc > 0 && argv[0].strptr != nullptr;
    const qav::AlgoRow* algo =
        qav::FIND_ALGORITHM(named ? argv[0].strptr : nullptr, named ? argv[0].strlength : 0);
    if (algo == nullptr)
        return qav::RC_ALGORITHM;
    qav::Stream s;
    algo->init(s);
    return qav::HAND_BACK_CONTEXT(*algo, s, result);
}

QAV_ENTRY(QAVDigestUpdate)
{
    if (argc < 1)
        return qav::RC_NOARGS;
    qav::Stream s;
    const qav::AlgoRow* algo = qav::CONTEXT_ARG(argc, argv, s);
    if (algo == nullptr)
        return qav::RC_CONTEXT;
    if (argc > 1 && argv[1].strptr != nullptr)
        algo->update(s, reinterpret_cast<const std::uint8_t*>(argv[1].strptr), argv[1].strlength);
    return qav::HAND_BACK_CONTEXT(*algo, s, result);
}

QAV_ENTRY(QAVDigestFinal)
{
    if (argc < 1)
        return qav::RC_NOARGS;
    qav::Stream s;
    const qav::AlgoRow* algo = qav::CONTEXT_ARG(argc, argv, s);
    if (algo == nullptr)
        return qav::RC_CONTEXT;
    char text[qav::MAX_TEXT];
    algo->final(s, text);
    return qav::HAND_BACK(text, algo->text_len, result);
}
