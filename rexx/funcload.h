// The package's function table and its registration with the host.
#pragma once

#include "qavhost.h"

#include <cstddef>

namespace qav {

// A 32-byte text field: the name, a NUL, then blanks to the 32nd byte.
struct FNCFIELD {
    char text[32];
};

struct FNCROW {
    FNCFIELD rexxname;   // REXX function name
    FNCFIELD entryname;  // exported entry point that serves it
};

inline constexpr std::size_t FNCROWS = 12;
extern const FNCROW RXFNCTABLE[FNCROWS];

// The name under which the host loads this library.
extern const char QAVMODULE[];

}  // namespace qav

QAV_ENTRY(QAVLoadFuncs);
QAV_ENTRY(QAVDropFuncs);
