// The steps that QAV_MD5, QAV_MD4 and QAV_SHA share. They differ only in
// the engine, the text length and what an absent or empty first argument
// gets: a stored empty-message text (MD4, MD5) or code 444 (SHA).
#pragma once

#include "qavheap.h"
#include "rexx/qavhost.h"
#include "rexx/rxsutils.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qav {

// The argument, read in place.
struct ArgView {
    const std::uint8_t* bytes;
    std::size_t length;
};

// Everything lives on this call's stack but the work text, so calls from
// several threads never meet. `empty_text` is null where an absent or
// empty argument is refused.
template <std::size_t TEXTLEN, auto ENGINE>
inline HostRet DIGEST_ENTRY(const char* empty_text, HostCount argc, HostArgs argv,
                            HostString* result) noexcept
{
    char holder[TEXTLEN];
    if (argc < 1)
        return RC_NOARGS;
    const auto& first = argv[0];
    const bool absent = first.strptr == nullptr || first.strlength == 0;
    if (absent) {
        if (empty_text == nullptr)
            return RC_EMPTYARG;
        std::memcpy(holder, empty_text, TEXTLEN);
    }
    const ArgView view{reinterpret_cast<const std::uint8_t*>(first.strptr), first.strlength};

    char* work = static_cast<char*>(WORKHEAP.alloc(TEXTLEN));
    if (work == nullptr)
        return RC_STORAGE;
    if (!absent)
        ENGINE(view.bytes, view.length, holder);
    std::memcpy(work, holder, TEXTLEN);

    std::size_t length = TEXTLEN;
    while (length > 0 && work[length - 1] == ' ')
        --length;
    const std::uint32_t rc = COPYRESULT(work, TEXTLEN, length, *result);
    WORKHEAP.release(work);
    // A refused result block is a failure, not an empty digest.
    return rc == 0 ? RC_OK : RC_STORAGE;
}

}  // namespace qav

QAV_ENTRY(QAV_MD5);
QAV_ENTRY(QAV_MD4);
QAV_ENTRY(QAV_SHA);
QAV_ENTRY(QAV_SHA256);
QAV_ENTRY(QAV_SHA512);
QAV_ENTRY(QAVFileDigest);
QAV_ENTRY(QAVDigestInit);
QAV_ENTRY(QAVDigestUpdate);
QAV_ENTRY(QAVDigestFinal);
