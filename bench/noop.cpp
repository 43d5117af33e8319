// A REXX external function that does nothing but hand back 32 characters:
// the benchmark's measure of what the interpreter itself costs per call.
#define INCL_REXXSAA
#include <rexxsaa.h>

#include <cstring>

extern "C" __attribute__((visibility("default"))) APIRET APIENTRY QAVNOOP(PCSZ, ULONG, PRXSTRING,
                                                                         PCSZ, PRXSTRING result)
{
    static const char text[] = "00000000000000000000000000000000";
    std::memcpy(result->strptr, text, 33);
    result->strlength = 32;
    return 0;
}
