#include "fakehost.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace fakehost {

State& state()
{
    static State s;
    return s;
}

void reset() { state() = State{}; }

void release(void* block) { std::free(block); }

namespace {
// The host's names are case-blind.
std::string upper(const std::string& name)
{
    std::string u = name;
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}
}  // namespace

int registrations(const std::string& name)
{
    auto it = state().table.find(upper(name));
    return it == state().table.end() ? 0 : it->second;
}

}  // namespace fakehost

extern "C" {

fakehost::ApiRet QAV_APIENTRY RexxRegisterFunctionDll(qav::HostName name, qav::HostName module,
                                                      qav::HostName entry)
{
    auto& s = fakehost::state();
    s.registered.push_back({name, module, entry});
    if (s.refuse_registration != 0)
        return static_cast<fakehost::ApiRet>(s.refuse_registration);
    return s.table[fakehost::upper(name)]++ > 0 ? RXFUNC_DEFINED : RXFUNC_OK;
}

fakehost::ApiRet QAV_APIENTRY RexxDeregisterFunction(qav::HostName name)
{
    auto& s = fakehost::state();
    s.deregistered.push_back(name);
    if (s.refuse_registration != 0)
        return static_cast<fakehost::ApiRet>(s.refuse_registration);
    auto it = s.table.find(fakehost::upper(name));
    if (it == s.table.end())
        return RXFUNC_NOTREG;
    if (--it->second == 0)
        s.table.erase(it);
    return RXFUNC_OK;
}

fakehost::ApiRet QAV_APIENTRY RexxQueryFunction(qav::HostName name)
{
    auto& s = fakehost::state();
    s.queried.push_back(name);
    return s.table.count(fakehost::upper(name)) ? RXFUNC_OK : RXFUNC_NOTREG;
}

fakehost::ApiRet QAV_APIENTRY RexxVariablePool(PSHVBLOCK b)
{
    auto& s = fakehost::state();
    for (; b != nullptr; b = b->shvnext) {
        if ((b->shvcode != RXSHV_SYSET && b->shvcode != RXSHV_SYFET) || s.refuse_variables) {
            b->shvret = RXSHV_BADN;
            return RXSHV_BADN;
        }
        std::string name(b->shvname.strptr, b->shvname.strlength);
        if (b->shvcode == RXSHV_SYFET) {
            // As the interpreters do: the caller's buffer, cut to its length.
            ++s.fetches;
            auto it = s.variables.find(name);
            const std::string value = it != s.variables.end() ? it->second : name;
            const std::size_t room = b->shvvaluelen;
            const std::size_t n = value.size() < room ? value.size() : room;
            std::memcpy(b->shvvalue.strptr, value.data(), n);
            b->shvvalue.strlength = static_cast<qav::HostLength>(n);
            b->shvret = static_cast<unsigned char>((it == s.variables.end() ? RXSHV_NEWV : RXSHV_OK) |
                                                   (value.size() > room ? RXSHV_TRUNC : RXSHV_OK));
            continue;
        }
        b->shvret = s.variables.count(name) ? RXSHV_OK : RXSHV_NEWV;
        s.variables[name] = std::string(b->shvvalue.strptr, b->shvvalue.strlength);
    }
    return RXSHV_OK;
}

void* QAV_APIENTRY RexxAllocateMemory(qav::HostLength size)
{
    auto& s = fakehost::state();
    if (s.refuse_allocation)
        return nullptr;
    s.allocations.push_back(size);
    return std::malloc(size);
}

}
