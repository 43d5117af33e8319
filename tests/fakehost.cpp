#include "fakehost.h"

#include <cstdlib>

namespace fakehost {

State& state()
{
    static State s;
    return s;
}

void reset() { state() = State{}; }

void release(void* block) { std::free(block); }

}  // namespace fakehost

extern "C" {

APIRET APIENTRY RexxRegisterFunctionDll(PCSZ name, PCSZ module, PCSZ entry)
{
    auto& s = fakehost::state();
    s.registered.push_back({name, module, entry});
    return s.refuse_registration;
}

APIRET APIENTRY RexxDeregisterFunction(PCSZ name)
{
    auto& s = fakehost::state();
    s.deregistered.push_back(name);
    return s.refuse_registration;
}

APIRET APIENTRY RexxVariablePool(PSHVBLOCK b)
{
    auto& s = fakehost::state();
    for (; b != nullptr; b = b->shvnext) {
        if (b->shvcode != RXSHV_SYSET || s.refuse_variables) {
            b->shvret = RXSHV_BADN;
            return RXSHV_BADN;
        }
        std::string name(b->shvname.strptr, b->shvname.strlength);
        b->shvret = s.variables.count(name) ? RXSHV_OK : RXSHV_NEWV;
        s.variables[name] = std::string(b->shvvalue.strptr, b->shvvalue.strlength);
    }
    return RXSHV_OK;
}

PVOID APIENTRY RexxAllocateMemory(ULONG size)
{
    auto& s = fakehost::state();
    if (s.refuse_allocation)
        return nullptr;
    s.allocations.push_back(size);
    return std::malloc(size);
}

}
