// The few host services the package's code calls, for the benchmark binary:
// nothing registers, and no entry it times sets a variable.
#include "rexx/qavhost.h"

#include <cstdlib>

extern "C" {
APIRET APIENTRY RexxRegisterFunctionDll(PCSZ, PCSZ, PCSZ) { return 0; }
APIRET APIENTRY RexxDeregisterFunction(PCSZ) { return 0; }
APIRET APIENTRY RexxQueryFunction(PCSZ) { return RXFUNC_NOTREG; }
APIRET APIENTRY RexxVariablePool(PSHVBLOCK) { return RXSHV_NOAVL; }
PVOID APIENTRY RexxAllocateMemory(ULONG size) { return std::malloc(size); }
}
