// The incremental functions QAVDigestInit, QAVDigestUpdate and
// QAVDigestFinal, and the context they pass between them.
#include "qaventry.h"
#include "digest/qavcontext.h"

namespace qav {
namespace {

HostRet hand_back_context(const Algorithm& algo, const Stream& s, HostString* result) noexcept
{
    char ctx[CONTEXT_MAX];
    const std::size_t n = encode_context(algo, s, ctx);
    return COPYRESULT(ctx, n, n, *result) == 0 ? RC_OK : RC_STORAGE;
}

// What QAVDigestUpdate and QAVDigestFinal share: 443 without arguments,
// 449 when the first is not a context, else then(algorithm, stream).
template <class Then>
HostRet with_context(HostCount argc, HostArgs argv, Then&& then) noexcept
{
    if (argc < 1)
        return RC_NOARGS;
    Stream s;
    const Algorithm* algo = argv[0].strptr != nullptr ? decode_context(argv[0].strptr, argv[0].strlength, s) : nullptr;
    return algo != nullptr ? then(*algo, s) : RC_CONTEXT;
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
    return qav::with_context(argc, argv, [&](const qav::Algorithm& algo, qav::Stream& s) {
        if (argc > 1 && argv[1].strptr != nullptr)
            algo.update(s, qav::bytes_of(argv[1]), argv[1].strlength);
        return qav::hand_back_context(algo, s, result);
    });
}

QAV_ENTRY(QAVDigestFinal)
{
    return qav::with_context(argc, argv, [&](const qav::Algorithm& algo, qav::Stream& s) {
        std::uint8_t digest[qav::MAX_DIGEST];
        algo.final(s, digest);
        return qav::hand_back_digest(algo, digest, result);
    });
}
