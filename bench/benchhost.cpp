// The few host services the package's code calls, for the benchmark binary.
#include "rexx/qavhost.h"

#include <cstdlib>

extern "C" {
APIRET APIENTRY RexxRegisterFunctionDll(PCSZ, PCSZ, PCSZ) { return 0; }
APIRET APIENTRY RexxDeregisterFunction(PCSZ) { return 0; }
PVOID APIENTRY RexxAllocateMemory(ULONG size) { return std::malloc(size); }
}
