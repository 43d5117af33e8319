// The x86 intrinsics, for the variant files.
//
// GCC 12 warns, from its own AVX-512 header, of the undefined upper lanes
// of the casts it inlines (-Wmaybe-uninitialized at -O1 and -O2 with the
// sanitizers): a false alarm, silenced for that header's lines only.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
