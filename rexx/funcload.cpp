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
};

constinit const char QAVMODULE[] = "QAVFUNC";

}  // namespace qav

using namespace qav;

// Both loaders answer the empty string on every path and ignore the codes
// of the host's registration services: the package keeps no record of what
// is registered.

QAV_ENTRY(QAVLoadFuncs)
{
    (void)QAVLoadFuncs_called;
    (void)argv;
    (void)queue;
    result->strlength = 0;
    if (argc > 0)
        return RC_BADCALL;
    for (const FNCROW& row : RXFNCTABLE)
        (void)RexxRegisterFunctionDll(row.rexxname.text, QAVMODULE, row.entryname.text);
    return RC_OK;
}

QAV_ENTRY(QAVDropFuncs)
{
    (void)QAVDropFuncs_called;
    (void)argv;
    (void)queue;
    result->strlength = 0;
    if (argc > 0)
        return RC_BADCALL;
    for (const FNCROW& row : RXFNCTABLE)
        (void)RexxDeregisterFunction(row.rexxname.text);
    return RC_OK;
}
