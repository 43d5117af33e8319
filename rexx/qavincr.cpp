// The incremental functions QAVDigestInit, QAVHmacInit, QAVDigestUpdate
// and QAVDigestFinal, and the context they pass between them.
#include "qaventry.h"
#include "digest/qavcontext.h"
#include "digest/qavhmac.h"

namespace qav {
namespace {

HostRet hand_back_context(const Algorithm& algo, const Progress& p, HostString* result) noexcept
{
    char ctx[CONTEXT_MAX];
    const std::size_t n = encode_context(algo, p, ctx);
    return COPYRESULT(ctx, n, n, *result) == 0 ? RC_OK : RC_STORAGE;
}

// What QAVDigestUpdate and QAVDigestFinal share: 443 without arguments,
// 449 when the first is not a context, else then(algorithm, progress).
template <class Then>
HostRet with_context(HostCount argc, HostArgs argv, Then&& then) noexcept
{
    if (argc < 1)
        return RC_NOARGS;
    Progress p;
    const Algorithm* algo = argv[0].strptr != nullptr ? decode_context(argv[0].strptr, argv[0].strlength, p) : nullptr;
    return algo != nullptr ? then(*algo, p) : RC_CONTEXT;
}

}  // namespace
}  // namespace qav

QAV_ENTRY(QAVDigestInit)
{
    std::size_t length;
    const qav::Algorithm* algo = qav::algorithm_arg(argc, argv, 0, length);
    if (algo == nullptr)
        return qav::RC_ALGORITHM;
    qav::Progress p;
    algo->init(p.stream, length);
    return qav::hand_back_context(*algo, p, result);
}

// QAVHmacInit(key [, algorithm]): a context whose final is the HMAC of the
// data under the key.
QAV_ENTRY(QAVHmacInit)
{
    using namespace qav;
    const std::uint8_t* key;
    std::size_t kn;
    if (!bytes_arg(argc, argv, 0, key, kn))
        return RC_NOARGS;
    std::size_t length;
    const Algorithm* algo = algorithm_arg(argc, argv, 1, length);
    if (!hmac_allows(algo, length))
        return RC_ALGORITHM;
    Progress p;
    p.hmac = true;
    hmac_init(*algo, key, kn, p.stream, p.outer, length);
    return hand_back_context(*algo, p, result);
}

QAV_ENTRY(QAVDigestUpdate)
{
    return qav::with_context(argc, argv, [&](const qav::Algorithm& algo, qav::Progress& p) {
        if (argc > 1 && argv[1].strptr != nullptr)
            algo.update(p.stream, qav::bytes_of(argv[1]), argv[1].strlength);
        return qav::hand_back_context(algo, p, result);
    });
}

// QAVDigestFinal(context [, form]).
QAV_ENTRY(QAVDigestFinal)
{
    return qav::with_context(argc, argv, [&](const qav::Algorithm& algo, qav::Progress& p) {
        qav::Form form;
        if (!qav::form_arg(argc, argv, 1, form))
            return qav::RC_FORM;
        std::uint8_t digest[qav::MAX_OUT];
        qav::progress_final(algo, p, digest);
        return qav::hand_back_digest(algo, form, digest, p.stream.length, result);
    });
}
