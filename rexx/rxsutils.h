// Result strings: handing a text back to the host as a function's value.
#pragma once

#include "qavhost.h"

#include <cstddef>
#include <cstdint>

namespace qav {

// Makes `result` the empty string. `strptr` is never changed.
void SETNULLRXSTRING(HostString& result) noexcept;

// Hands back the first `length` characters of `text` (blank-filled past
// `count`) followed by a NUL, in the host's buffer when it has room for the
// NUL, else in a new block. Returns 0, or the allocator's code when a new
// block was refused; the result is then empty.
std::uint32_t COPYRESULT(const char* text, std::size_t count, std::size_t length,
                         HostString& result) noexcept;

// Sets the caller's variable `name`, a REXX symbol as a program writes it
// (any case; a stem's tail is substituted), to `value`. False when the
// host refuses the name or offers no variable pool.
bool set_variable(const char* name, std::size_t namelen, const char* value, std::size_t valuelen) noexcept;

}  // namespace qav
