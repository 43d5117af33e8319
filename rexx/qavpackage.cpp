// The package as Open Object Rexx 5 loads a library of its own kind:
// ::requires 'qavfunc' LIBRARY, or .Package~loadLibrary, finds
// RexxGetPackage, and every function of the function table becomes a
// routine of the program, resolved once, with no RxFuncAdd and nothing in
// the rxapi daemon's registry. ooRexx calls a classic-style routine as the
// SAA API calls a function: the same entry points, arguments and results.
//
// This unit sees ooRexx's header alone (oorexxapi.h), and the table only
// through qavtable.h: it is built into the library whichever interpreter's
// header the rest is built with. The classic handler's strings, counts
// and return code are the size of a pointer under both interpreters on
// Linux, so one library serves both.
#include "qavtable.h"

#include <oorexxapi.h>

#include <cstddef>

namespace {

// Room for the table and the closing empty entry.
constexpr std::size_t MAX_ROUTINES = 64;
RexxRoutineEntry routines[MAX_ROUTINES + 1];

RexxPackageEntry package = {
    STANDARD_PACKAGE_HEADER REXX_INTERPRETER_5_0_0,  // the classic routines as ooRexx 5 calls them
    "QAVFUNC", "1.0.0", nullptr, nullptr, routines, nullptr};

RexxPackageEntry* filled() noexcept
{
    const std::size_t n = qav::function_count() < MAX_ROUTINES ? qav::function_count() : MAX_ROUTINES;
    for (std::size_t i = 0; i < n; ++i)
        routines[i] = {ROUTINE_CLASSIC_STYLE, 0, qav::function_name(i), qav::function_entry(i), 0, 0};
    routines[n] = {0, 0, nullptr, nullptr, 0, 0};
    return &package;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) RexxPackageEntry* RexxEntry RexxGetPackage(void)
{
    // Filled once, under the guard of a static's initialization, whatever
    // thread loads the library first.
    static RexxPackageEntry* const entry = filled();
    return entry;
}
