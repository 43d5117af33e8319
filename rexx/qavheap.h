// The general heap, as the entry functions use it for their work text.
// Tests swap the two functions to count allocations or to refuse one.
#pragma once

#include <cstddef>

namespace qav {

struct HeapSeam {
    void* (*alloc)(std::size_t size) noexcept;
    void (*release)(void* block) noexcept;
};

extern HeapSeam work_heap;

}  // namespace qav
