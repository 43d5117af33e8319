// A fake interpreter for the unit tests: records the registration calls,
// can refuse registrations and allocations, and counts result blocks.
#pragma once

#include "rexx/qavhost.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace fakehost {

// An entry point as the host calls it.
using EntryFn = qav::HostRet (*)(qav::HostName, qav::HostCount, qav::HostArgs, qav::HostName,
                                 qav::HostString*) noexcept;
// One argument as the host passes it (ooRexx's are constant strings).
using Arg = std::remove_pointer_t<qav::HostArgs>;
// What the host's registration and variable services answer.
using ApiRet = decltype(RexxQueryFunction(nullptr));

struct Registration {
    std::string rexxname, module, entry;
};

struct State {
    std::vector<Registration> registered;      // every registration call
    std::vector<std::string> deregistered;     // every deregistration call
    std::vector<std::string> queried;          // every query
    // Registrations per upper-cased name, counted as ooRexx's rxapi does:
    // a name registered again is "already defined" and counted once more,
    // and each deregistration takes one away.
    std::map<std::string, int> table;
    unsigned long refuse_registration = 0;  // code the registration services answer
    bool refuse_allocation = false;
    std::vector<std::size_t> allocations;     // sizes handed out
    std::map<std::string, std::string> variables;  // set through the variable pool, or for it to fetch
    std::size_t fetches = 0;                       // fetches through the variable pool
    bool refuse_variables = false;             // answer RXSHV_BADN
};

State& state();
void reset();

// Frees a block that RexxAllocateMemory handed out, as the host would.
void release(void* block);

// Registrations left for `name` in the table.
int registrations(const std::string& name);

// A host result string over a buffer of its own.
struct Result {
    explicit Result(std::size_t size, char fill = '#') : buf(size, fill)
    {
        rx.strptr = size ? buf.data() : nullptr;
        rx.strlength = static_cast<qav::HostLength>(size);
    }
    ~Result()
    {
        if (rx.strptr != nullptr && rx.strptr != buf.data())
            release(rx.strptr);
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool in_host_buffer() const { return rx.strptr == buf.data(); }
    std::string value() const { return std::string(rx.strptr, rx.strlength); }
    std::vector<char> buf;
    qav::HostString rx{};
};

inline Arg arg(const std::string& s)
{
    Arg r;
    r.strptr = const_cast<char*>(s.data());
    r.strlength = static_cast<qav::HostLength>(s.size());
    return r;
}
// A C string's own characters (a literal lives as long as the program),
// not those of a std::string made for the call, which would be gone
// before the argument is read.
inline Arg arg(const char* s)
{
    Arg r;
    r.strptr = const_cast<char*>(s);
    r.strlength = static_cast<qav::HostLength>(std::strlen(s));
    return r;
}

inline Arg omitted()
{
    Arg r;
    r.strptr = nullptr;
    r.strlength = 0;
    return r;
}

}  // namespace fakehost
