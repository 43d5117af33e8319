// The function table as a host's own package interface takes it: names
// and entry points only, with no interpreter's types, so that a unit built
// against another interpreter's header can list them (rexx/qavpackage.cpp).
#pragma once

#include <cstddef>

namespace qav {

std::size_t function_count() noexcept;
// Row i's REXX name (NUL-terminated) and its entry point, a classic SAA
// function handler.
const char* function_name(std::size_t i) noexcept;
void* function_entry(std::size_t i) noexcept;

}  // namespace qav
