// How the loaders register and withdraw one row of the function table.
//
// Regina keeps registrations in the program. ooRexx keeps those made with
// RexxRegisterFunctionDll in its rxapi daemon, shared by every program of
// the user, and there only the process that first registered a name (with
// a module) may drop it, while every other process that registers it too
// holds a reference nobody can drop; nothing is cleaned up when a process
// ends. Under ooRexx the package therefore registers each name by its entry
// point (RexxRegisterFunctionExe), which that client library keeps in the
// process: other programs neither see nor drop it, and it ends with the
// process.
#pragma once

#include "funcload.h"

namespace qav {

// Registers the row's name for this program (the host's codes are ignored).
void register_row(const FNCROW& row) noexcept;

// Withdraws the row's name from this program.
void withdraw_row(const FNCROW& row) noexcept;

}  // namespace qav
