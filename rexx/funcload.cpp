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

// A row whose REXX name is its entry point's name.
consteval FNCROW ROW(const char* name, HostEntry entry, Role role, const char* what,
                     const char* algorithm = nullptr, bool refuses_empty = false)
{
    return {FIELD(name), FIELD(name), entry, role, algorithm, refuses_empty, what};
}

}  // namespace

// Every function of the package, in the order they are registered.
constinit const FNCROW RXFNCTABLE[FNCROWS] = {
    ROW("QAVLoadFuncs", QAVLoadFuncs, Role::loader, "registers every function of the package"),
    ROW("QAVDropFuncs", QAVDropFuncs, Role::loader, "withdraws every function of the package"),
    ROW("QAV_MD4", QAV_MD4, Role::string_digest, "MD4 of a string", "MD4"),
    ROW("QAV_MD5", QAV_MD5, Role::string_digest, "MD5 of a string", "MD5"),
    ROW("QAV_SHA", QAV_SHA, Role::string_digest, "SHA-1 of a string, in groups", "SHA", true),
    {FIELD("VADovi3"), FIELD("QAV_MD5"), QAV_MD5, Role::string_digest, "MD5", false, "QAV_MD5 by a second name"},
    ROW("QAVFileDigest", QAVFileDigest, Role::file, "the digest of a file"),
    ROW("QAVDigestInit", QAVDigestInit, Role::init, "a context for data that comes in pieces"),
    ROW("QAVDigestUpdate", QAVDigestUpdate, Role::update, "a context with more data"),
    ROW("QAVDigestFinal", QAVDigestFinal, Role::final, "the digest of a context's data"),
    ROW("QAV_SHA256", QAV_SHA256, Role::string_digest, "SHA-256 of a string", "SHA256"),
    ROW("QAV_SHA512", QAV_SHA512, Role::string_digest, "SHA-512 of a string", "SHA512"),
    ROW("QAVDigest", QAVDigest, Role::digest, "the digest of a string by any algorithm"),
    ROW("QAVHmac", QAVHmac, Role::hmac, "the HMAC of a string under a key"),
    ROW("QAVHmacInit", QAVHmacInit, Role::hmac_init, "a context for the HMAC of data that comes in pieces"),
    ROW("QAVDigestFiles", QAVDigestFiles, Role::batch, "the digests of many files at once, on every core"),
    ROW("QAVWrite", QAVWrite, Role::output, "a string written to standard output or error, its failure reported"),
};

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
