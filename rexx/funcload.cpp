#include "funcload.h"

#include <cstdlib>

namespace qav {
namespace {

consteval FNCFIELD FIELD(const char* name)
{
    FNCFIELD f{};
    std::size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        if (i >= 31)
            std::abort();  // not a constant: a name over 31 characters fails to compile
        f.text[i] = name[i];
    }
    f.text[i] = '\0';
    for (++i; i < sizeof f.text; ++i)
        f.text[i] = ' ';
    return f;
}

}  // namespace

constinit const FNCROW RXFNCTABLE[FNCROWS] = {
    {FIELD("QAVLoadFuncs"), FIELD("QAVLoadFuncs")},
    {FIELD("QAVDropFuncs"), FIELD("QAVDropFuncs")},
    {FIELD("QAV_MD4"), FIELD("QAV_MD4")},
    {FIELD("QAV_MD5"), FIELD("QAV_MD5")},
    {FIELD("QAV_SHA"), FIELD("QAV_SHA")},
    {FIELD("VADovi3"), FIELD("QAV_MD5")},
    {FIELD("QAVFileDigest"), FIELD("QAVFileDigest")},
    {FIELD("QAVDigestInit"), FIELD("QAVDigestInit")},
    {FIELD("QAVDigestUpdate"), FIELD("QAVDigestUpdate")},
    {FIELD("QAVDigestFinal"), FIELD("QAVDigestFinal")},
    {FIELD("QAV_SHA256"), FIELD("QAV_SHA256")},
    {FIELD("QAV_SHA512"), FIELD("QAV_SHA512")},
};

constinit const char QAVMODULE[] = "QAVFUNC";

}  // namespace qav

namespace qav {
namespace {

// The steps both loaders share: the result is the empty string on every
// path, any argument is refused with 40, and the host's codes for the rows
// are ignored, since the package keeps no record of what is registered.
template <class PerRow>
HostRet WALKTABLE(HostCount argc, HostString* result, PerRow per_row) noexcept
{
    result->strlength = 0;
    if (argc > 0)
        return RC_BADCALL;
    for (const FNCROW& row : RXFNCTABLE)
        per_row(row);
    return RC_OK;
}

}  // namespace
}  // namespace qav

// A name already registered is left alone. ooRexx's rxapi counts every
// registration of a name, even one it answers "already defined" to, and
// keeps them for every later program: after RxFuncAdd 'QAVLoadFuncs', or a
// second QAVLoadFuncs, one QAVDropFuncs would leave the names behind.
// Regina refuses a second registration, so the query changes nothing there.
QAV_ENTRY(QAVLoadFuncs)
{
    return qav::WALKTABLE(argc, result, [](const qav::FNCROW& row) {
        if (RexxQueryFunction(row.rexxname.text) != RXFUNC_OK)
            (void)RexxRegisterFunctionDll(row.rexxname.text, qav::QAVMODULE, row.entryname.text);
    });
}

QAV_ENTRY(QAVDropFuncs)
{
    return qav::WALKTABLE(argc, result,
                          [](const qav::FNCROW& row) { (void)RexxDeregisterFunction(row.rexxname.text); });
}
