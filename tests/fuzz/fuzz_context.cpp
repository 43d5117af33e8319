// libFuzzer target: any bytes as the context of the incremental functions.
// A string is refused or accepted without a fault; an accepted one
// encodes back to the same bytes, and continuing it through the entry
// functions gives what continuing the decoded stream gives.
#include "continue.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fakehost::reset();
    if (const char* what = fuzz::continues_as_decoded(reinterpret_cast<const char*>(data), size)) {
        std::fprintf(stderr, "MISMATCH: %s\n", what);
        std::abort();
    }
    return 0;
}
