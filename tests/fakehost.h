// A fake interpreter for the unit tests: records the registration calls,
// can refuse registrations and allocations, and counts result blocks.
#pragma once

#include "rexx/qavhost.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace fakehost {

// An entry point as the host calls it.
using EntryFn = APIRET (*)(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING) noexcept;

struct Registration {
    std::string rexxname, module, entry;
};

struct State {
    std::vector<Registration> registered;
    std::vector<std::string> deregistered;
    unsigned long refuse_registration = 0;  // code the registration services answer
    bool refuse_allocation = false;
    std::vector<std::size_t> allocations;     // sizes handed out
    std::map<std::string, std::string> variables;  // set through the variable pool
    bool refuse_variables = false;             // answer RXSHV_BADN
};

State& state();
void reset();

// Frees a block that RexxAllocateMemory handed out, as the host would.
void release(void* block);

// A host result RXSTRING over a buffer of its own.
struct Result {
    explicit Result(std::size_t size, char fill = '#') : buf(size, fill)
    {
        rx.strptr = size ? buf.data() : nullptr;
        rx.strlength = static_cast<ULONG>(size);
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
    RXSTRING rx{};
};

inline RXSTRING arg(const std::string& s)
{
    RXSTRING r;
    r.strptr = const_cast<char*>(s.data());
    r.strlength = static_cast<ULONG>(s.size());
    return r;
}

inline RXSTRING omitted()
{
    RXSTRING r;
    r.strptr = nullptr;
    r.strlength = 0;
    return r;
}

}  // namespace fakehost
