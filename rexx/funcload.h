// The package's function table and its registration with the host.
//
// One table names every REXX function with the entry point that serves it
// and what it does, built from the list in rexx/functions.txt, which the
// build makes into qavfunctions.h (cmake/functions.cmake). The loaders walk
// it; the export checks, the Windows export test, the ooRexx handler check
// and the load, registry, fuzz and thread tests take their lists from the
// same file.
#pragma once

#include "qavhost.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace qav {

// A 32-byte text field: the name, a NUL, then blanks to the 32nd byte.
struct FNCFIELD {
    char text[32];
};

// What a function does, for the tests that drive every function of a kind.
enum class Role {
    loader,         // QAVLoadFuncs, QAVDropFuncs
    string_digest,  // the digest of its first argument with a fixed algorithm
    digest,         // QAVDigest: the digest of a string with a named algorithm
    file,           // QAVFileDigest
    init,           // the incremental functions
    update,
    final,
    hmac,           // QAVHmac: the HMAC of a string under a key
    hmac_init,      // QAVHmacInit: a context for an HMAC
    batch,          // QAVDigestFiles: the digests of a stem of file names
    output,         // QAVWrite: a string to standard output or error
    bytes,          // QAVFileBytes: a file's bytes
};

// A row of rexx/functions.txt, as the generated header writes it.
struct FunctionRow {
    const char* rexxname;
    const char* entryname;
    HostEntry entry;
    Role role;
    const char* algorithm;
    bool refuses_empty;
    const char* what;
};

}  // namespace qav

// The entry points' declarations and qav::FUNCTIONS.
#include "qavfunctions.h"

namespace qav {

// The row as the host's registration takes it.
struct FNCROW {
    FNCFIELD rexxname;    // REXX function name
    FNCFIELD entryname;   // exported entry point that serves it
    HostEntry entry;
    Role role;
    const char* algorithm;  // a string digest's algorithm, as the table names it; else null
    bool refuses_empty;     // a string digest that refuses an empty or omitted argument (444)
    const char* what;
};

inline constexpr std::size_t FNCROWS = std::size(FUNCTIONS);
extern const std::array<FNCROW, FNCROWS> RXFNCTABLE;

// The name under which the host loads this library.
extern const char QAVMODULE[];

}  // namespace qav
