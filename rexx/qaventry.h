// The package's entry points, and the steps they share: the argument
// checks, the work text from the general heap, the digest text written
// into it, and its copy into the result.
#pragma once

#include "funcload.h"  // the entry points' declarations
#include "qavheap.h"
#include "qavhost.h"
#include "rxsutils.h"
#include "digest/qavtable.h"
#include "digest/qavtext.h"

#include <cstddef>
#include <cstdint>

namespace qav {

template <class S>
inline const std::uint8_t* bytes_of(const S& s) noexcept
{
    return reinterpret_cast<const std::uint8_t*>(s.strptr);
}

// Hands back the `size` characters that write(text) puts in a work text
// from the general heap: 445 when that is refused, or when the result
// needs a block and that is refused.
template <class Write>
QAV_INLINE HostRet hand_back_text(std::size_t size, Write&& write, HostString* result) noexcept
{
    char* work = static_cast<char*>(work_heap.alloc(size));
    if (work == nullptr)
        return RC_STORAGE;
    write(work);
    const std::uint32_t rc = COPYRESULT(work, size, size, *result);
    work_heap.release(work);
    return rc == 0 ? RC_OK : RC_STORAGE;
}

// Hands back a digest of `algo` in `form`; 445 when the result needs a
// block and that is refused. Binary results may hold any byte, NULs too.
inline HostRet hand_back_digest(const Algorithm& algo, Form form, const std::uint8_t* digest, std::size_t length,
                                HostString* result) noexcept
{
    char text[MAX_FORM_TEXT];
    const std::size_t n = render_form(form, algo.form, digest, length, text);
    return COPYRESULT(text, n, n, *result) == 0 ? RC_OK : RC_STORAGE;
}

// The algorithm named by argument i, with the digest length in bytes the
// name asks for ("BLAKE2b-256") or its own: MD5 when it is omitted or
// empty, null when it names none or a length it does not allow.
inline const Algorithm* algorithm_arg(HostCount argc, HostArgs argv, HostCount i, std::size_t& length) noexcept
{
    const bool named = argc > i && argv[i].strptr != nullptr;
    return find_algorithm(named ? argv[i].strptr : nullptr, named ? argv[i].strlength : 0, length);
}

// The form named by argument i: the standard form when it is omitted or
// empty; false when it names none.
inline bool form_arg(HostCount argc, HostArgs argv, HostCount i, Form& form) noexcept
{
    const bool named = argc > i && argv[i].strptr != nullptr;
    return find_form(named ? argv[i].strptr : nullptr, named ? argv[i].strlength : 0, form);
}

// Argument i as bytes: false when it is omitted.
inline bool bytes_arg(HostCount argc, HostArgs argv, HostCount i, const std::uint8_t*& p, std::size_t& n) noexcept
{
    if (argc <= i || argv[i].strptr == nullptr)
        return false;
    p = bytes_of(argv[i]);
    n = argv[i].strlength;
    return true;
}

}  // namespace qav
