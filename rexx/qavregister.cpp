#include "qavregister.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace qav {
namespace {

// ooRexx's rxapi client, found in the process at the first load: only
// ooRexx's librexxapi has RexxResolveRoutine. Called through ooRexx's own
// types (its return code is an int), whichever header the library was
// built against.
struct Rxapi {
    int (*register_exe)(const char* name, void* entry);
    int (*deregister)(const char* name);
};

const Rxapi* rxapi() noexcept
{
#if defined(_WIN32)
    return nullptr;
#else
    static const Rxapi found = [] {
        Rxapi r{};
        if (dlsym(RTLD_DEFAULT, "RexxResolveRoutine") == nullptr)
            return r;
        r.register_exe = reinterpret_cast<int (*)(const char*, void*)>(dlsym(RTLD_DEFAULT, "RexxRegisterFunctionExe"));
        r.deregister = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_DEFAULT, "RexxDeregisterFunction"));
        if (r.register_exe == nullptr || r.deregister == nullptr)
            r = Rxapi{};
        return r;
    }();
    return found.register_exe != nullptr ? &found : nullptr;
#endif
}

// Drops what this process holds of a name: first its own entry-point
// registration, then the daemon's registrations it owns, such as the
// program's RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', which would otherwise
// outlive it, and to which another program's RxFuncAdd of the same name
// would add a reference that nobody can drop. A drop reaches only the
// first registration of the name; another process's answers 40
// (RXSUBCOM_NOCANDROP) and ends the loop, as does none (30). An owned one
// that other processes still hold answers 0 every time: hence the bound.
void drop_owned(const Rxapi& api, const char* name) noexcept
{
    for (int i = 0; i < 8; ++i)
        if (api.deregister(name) != 0)
            return;
}

}  // namespace

// Elsewhere (Regina) a name already registered is left alone, so that a
// host that counts registrations would not count it twice.
void register_row(const FNCROW& row) noexcept
{
    if (const Rxapi* api = rxapi()) {
        drop_owned(*api, row.rexxname.text);
        (void)api->register_exe(row.rexxname.text, reinterpret_cast<void*>(row.entry));
        return;
    }
    if (host::query_function(row.rexxname.text) != RXFUNC_OK)
        (void)host::register_function(row.rexxname.text, QAVMODULE, row.entryname.text);
}

void withdraw_row(const FNCROW& row) noexcept
{
    if (const Rxapi* api = rxapi()) {
        drop_owned(*api, row.rexxname.text);
        return;
    }
    (void)host::deregister_function(row.rexxname.text);
}

}  // namespace qav
