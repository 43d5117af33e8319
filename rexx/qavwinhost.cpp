// regina.dll's services on Windows, looked up by name at the first call
// that needs one. The interpreter has loaded regina.dll by then (regina.exe
// runs on it); an interpreter linked into its program may export the same
// names from the program itself. A service found nowhere refuses the call
// with the code the interpreter gives when it is not there.
#include "qavhost.h"

#if defined(_WIN32)

namespace qav::host {
namespace {

using RegisterFn = APIRET(APIENTRY*)(PCSZ, PCSZ, PCSZ);
using NameFn = APIRET(APIENTRY*)(PCSZ);
using PoolFn = APIRET(APIENTRY*)(PSHVBLOCK);
using AllocFn = PVOID(APIENTRY*)(ULONG);

template <class Fn>
Fn find(const char* name) noexcept
{
    const HMODULE places[] = {GetModuleHandleA("regina.dll"), GetModuleHandleA(nullptr)};
    for (HMODULE m : places) {
        if (m == nullptr)
            continue;
        if (FARPROC p = GetProcAddress(m, name))
            // FARPROC stands for any function; through void(*)() to the real type.
            return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
    }
    return nullptr;
}

struct Services {
    RegisterFn register_dll;
    NameFn deregister;
    NameFn query;
    PoolFn pool;
    AllocFn allocate;
};

// Looked up once per process, by whichever thread calls first.
const Services& services() noexcept
{
    static const Services s{
        find<RegisterFn>("RexxRegisterFunctionDll"), find<NameFn>("RexxDeregisterFunction"),
        find<NameFn>("RexxQueryFunction"),           find<PoolFn>("RexxVariablePool"),
        find<AllocFn>("RexxAllocateMemory"),
    };
    return s;
}

}  // namespace

APIRET register_function(PCSZ name, PCSZ module, PCSZ entry) noexcept
{
    const auto fn = services().register_dll;
    return fn != nullptr ? fn(name, module, entry) : RXFUNC_NOTINIT;
}

APIRET deregister_function(PCSZ name) noexcept
{
    const auto fn = services().deregister;
    return fn != nullptr ? fn(name) : RXFUNC_NOTINIT;
}

APIRET query_function(PCSZ name) noexcept
{
    const auto fn = services().query;
    return fn != nullptr ? fn(name) : RXFUNC_NOTINIT;
}

APIRET variable_pool(PSHVBLOCK request) noexcept
{
    const auto fn = services().pool;
    return fn != nullptr ? fn(request) : RXSHV_NOAVL;
}

PVOID allocate(ULONG size) noexcept
{
    const auto fn = services().allocate;
    return fn != nullptr ? fn(size) : nullptr;
}

}  // namespace qav::host

#endif
