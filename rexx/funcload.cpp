#include "funcload.h"
#include "qaventry.h"
#include "qavregister.h"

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

consteval std::array<FNCROW, FNCROWS> table_of(const FunctionRow (&rows)[FNCROWS])
{
    std::array<FNCROW, FNCROWS> t{};
    for (std::size_t i = 0; i < FNCROWS; ++i) {
        const FunctionRow& r = rows[i];
        t[i] = {FIELD(r.rexxname), FIELD(r.entryname), r.entry, r.role, r.algorithm, r.refuses_empty, r.what};
    }
    return t;
}

}  // namespace

// Every function of the package, in the order they are registered.
constinit const std::array<FNCROW, FNCROWS> RXFNCTABLE = table_of(FUNCTIONS);

constinit const char QAVMODULE[] = "QAVFUNC";

namespace {

// The steps both loaders share: the result is the empty string on every
// path, any argument is refused with 40, and the host's codes for the rows
// are ignored, since the package keeps no record of what is registered.
template <class PerRow>
HostRet walk_table(HostCount argc, HostString* result, PerRow per_row) noexcept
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

// How each row is registered and withdrawn, and why it differs between
// Regina and ooRexx: rexx/qavregister.cpp.
QAV_ENTRY(QAVLoadFuncs)
{
    return qav::walk_table(argc, result, [](const qav::FNCROW& row) { qav::register_row(row); });
}

QAV_ENTRY(QAVDropFuncs)
{
    return qav::walk_table(argc, result, [](const qav::FNCROW& row) { qav::withdraw_row(row); });
}

namespace qav {

std::size_t function_count() noexcept { return FNCROWS; }
const char* function_name(std::size_t i) noexcept { return RXFNCTABLE[i].rexxname.text; }
void* function_entry(std::size_t i) noexcept { return reinterpret_cast<void*>(RXFNCTABLE[i].entry); }

}  // namespace qav
