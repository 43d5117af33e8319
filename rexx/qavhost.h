// Host interface: the SAA REXX API as the package uses it.
//
// Every host-specific detail lives here, so the rest of the package sees
// only these names: the counted string, the argument count, the return
// code, the registration services and the declaration of an entry point.
#pragma once

#define INCL_REXXSAA
#include <rexxsaa.h>

#include <cstddef>

namespace qav {

// The host's counted string, its length type and its return-code type.
using HostString = RXSTRING;
using HostLength = ULONG;
using HostRet = APIRET;
using HostCount = ULONG;
using HostArgs = PRXSTRING;

// Return codes of the package.
inline constexpr HostRet RC_OK = 0;
inline constexpr HostRet RC_BADCALL = 40;   // loaders called with arguments
inline constexpr HostRet RC_NOARGS = 443;   // digest function without arguments
inline constexpr HostRet RC_EMPTYARG = 444; // QAV_SHA given an absent or empty argument
inline constexpr HostRet RC_STORAGE = 445;  // storage for the result refused

}  // namespace qav

// Declares one of the package's exported external functions.
#define QAV_ENTRY(name)                                                       \
    extern "C" __attribute__((visibility("default"))) APIRET APIENTRY name(   \
        PCSZ name##_called, ULONG argc, PRXSTRING argv, PCSZ queue,           \
        PRXSTRING result) noexcept
