// Host interface: the SAA REXX API as the package uses it.
//
// Every host-specific detail lives here, so the rest of the package sees
// only these names: the counted string, the argument count and array, the
// return code, the registration and memory services, and the declaration
// of an entry point. Two hosts are known: Regina (rexxsaa.h, the classic
// API) and Open Object Rexx 5 (rexx.h, size_t lengths and counts).
#pragma once

#include <cstddef>

#if defined(QAV_HOST_OOREXX)

#include <rexx.h>

namespace qav {
using HostString = RXSTRING;
using HostLength = std::size_t;
using HostRet = std::size_t;
using HostCount = std::size_t;
using HostArgs = PCONSTRXSTRING;
using HostName = const char*;
}  // namespace qav
#define QAV_APIENTRY REXXENTRY

#else

#define INCL_REXXSAA
#define INCL_RXSHV
// Regina's header includes windows.h under mingw; its min and max macros
// would break std::numeric_limits<>::max().
#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#endif
#include <rexxsaa.h>

namespace qav {
using HostString = RXSTRING;
using HostLength = ULONG;
using HostRet = APIRET;
using HostCount = ULONG;
using HostArgs = PRXSTRING;
using HostName = PCSZ;
}  // namespace qav
#define QAV_APIENTRY APIENTRY

#endif

// The host's services as the package calls them. On Windows the package
// takes regina.dll's services by name when it first needs them
// (rexx/qavwinhost.cpp), rather than through an import of regina.dll:
// without regina.dll, or with one that lacks a service, the DLL still loads
// and each call that needs the service is refused. The fake hosts of the
// tests and Regina's own sources (__REGINA_DLL) define the services under
// their real names.
namespace qav::host {
#if defined(_WIN32) && !defined(QAV_HOST_OOREXX) && !defined(__REGINA_DLL)
APIRET register_function(PCSZ name, PCSZ module, PCSZ entry) noexcept;
APIRET deregister_function(PCSZ name) noexcept;
APIRET query_function(PCSZ name) noexcept;
APIRET variable_pool(PSHVBLOCK request) noexcept;
PVOID allocate(ULONG size) noexcept;
#else
inline auto register_function(HostName name, HostName module, HostName entry) noexcept
{
    return RexxRegisterFunctionDll(name, module, entry);
}
inline auto deregister_function(HostName name) noexcept { return RexxDeregisterFunction(name); }
inline auto query_function(HostName name) noexcept { return RexxQueryFunction(name); }
inline auto variable_pool(PSHVBLOCK request) noexcept { return RexxVariablePool(request); }
inline void* allocate(HostLength size) noexcept { return RexxAllocateMemory(size); }
#endif
}  // namespace qav::host

namespace qav {

// Return codes of the package.
inline constexpr HostRet RC_OK = 0;
inline constexpr HostRet RC_BADCALL = 40;   // loaders called with arguments, or an argument out of range
inline constexpr HostRet RC_NOARGS = 443;   // digest function without arguments
inline constexpr HostRet RC_EMPTYARG = 444; // QAV_SHA given an absent or empty argument
inline constexpr HostRet RC_STORAGE = 445;  // storage for the result refused
inline constexpr HostRet RC_ALGORITHM = 446;  // no such algorithm
inline constexpr HostRet RC_FILE = 447;       // a file not read, and no variable for the reason
inline constexpr HostRet RC_VARIABLE = 448;   // the variable named for the reason cannot be set
inline constexpr HostRet RC_CONTEXT = 449;    // not a context of the incremental functions
inline constexpr HostRet RC_FORM = 450;       // no such form for a digest
inline constexpr HostRet RC_STEM = 451;       // a stem of names with no count, or a name missing

}  // namespace qav

// A DLL ignores the visibility attribute: there, the entry points are
// exported by name and nothing else is.
#if defined(_WIN32)
#define QAV_EXPORT __declspec(dllexport)
#else
#define QAV_EXPORT __attribute__((visibility("default")))
#endif

namespace qav {
// An entry point as the host calls it.
using HostEntry = HostRet(QAV_APIENTRY*)(HostName called, HostCount argc, HostArgs argv, HostName queue,
                                         HostString* result) noexcept;
}  // namespace qav

// Declares one of the package's exported external functions, with the
// host's handler signature. No entry function reads the name it was called
// by or the queue name.
#define QAV_ENTRY(name)                                                             \
    extern "C" QAV_EXPORT qav::HostRet QAV_APIENTRY name(                           \
        [[maybe_unused]] qav::HostName called, qav::HostCount argc,                   \
        [[maybe_unused]] qav::HostArgs argv, [[maybe_unused]] qav::HostName queue,     \
        qav::HostString* result) noexcept
