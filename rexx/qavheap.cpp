#include "qavheap.h"

#include <cstdlib>

namespace qav {
namespace {

void* heap_alloc(std::size_t size) noexcept { return std::malloc(size); }
void heap_release(void* block) noexcept { std::free(block); }

}  // namespace

HeapSeam work_heap = {heap_alloc, heap_release};

}  // namespace qav
