// The incremental functions QAVDigestInit, QAVDigestUpdate and
// QAVDigestFinal, and the context they pass between them.
#include "qaventry.h"
#include "digest/qavcontext.h"

namespace qav {
namespace {

HostRet hand_back(const char* bytes, std::size_t n, HostString* result) noexcept
{
    return COPYRESULT(bytes, n, n, *result) == 0 ? RC_OK : RC_STORAGE;
}

HostRet hand_back_context(const Algorithm& algo, const Stream& s, HostString* result) noexcept
{
    char ctx[CONTEXT_MAX];
    const std::size_t n = encode_context(algo, s, ctx);
    return hand_back(ctx, n, result);
}

// The context in the first argument, or null.
const Algorithm* context_arg(HostCount argc, HostArgs argv, Stream& s) noexcept
{
    if (argc < 1 || argv[0].strptr == nullptr)
        return nullptr;
    return decode_context(argv[0].strptr, argv[0].strlength, s);
}

}  // namespace
}  // namespace qav

QAV_ENTRY(QAVDigestInit)
{
    const qav::Algorithm* algo = qav::algorithm_arg(argc, argv, 0);
    if (algo == nullptr)
        return qav::RC_ALGORITHM;
    qav::Stream s;
    algo->init(s);
    return qav::hand_back_context(*algo, s, result);
}

QAV_ENTRY(QAVDigestUpdate)
{
    if (argc < 1)
        return qav::RC_NOARGS;
    qav::Stream s;
    const qav::Algorithm* algo = qav::context_arg(argc, argv, s);
    if (algo == nullptr)
        return qav::RC_CONTEXT;
    if (argc > 1 && argv[1].strptr != nullptr)
        algo->update(s, qav::bytes_of(argv[1]), argv[1].strlength);
    return qav::hand_back_context(*algo, s, result);
}

QAV_ENTRY(QAVDigestFinal)
{
    if (argc < 1)
        return qav::RC_NOARGS;
    qav::Stream s;
    const qav::Algorithm* algo = qav::context_arg(argc, argv, s);
    if (algo == nullptr)
        return qav::RC_CONTEXT;
    std::uint8_t digest[qav::MAX_DIGEST];
    algo->final(s, digest);
    char text[qav::MAX_TEXT];
    qav::render(algo->form, digest, algo->digest_size, text);
    return qav::hand_back(text, algo->text_size, result);
}
