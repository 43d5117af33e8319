// The one shape of a CPU variant and of the dispatch that calls it.
//
// An engine with CPU variants keeps one ordered list of them, fastest
// first; where the list ends with the portable form, dispatch always has
// a variant to call, and where it has none (the lanes), dispatch may hold
// none. Every list's choice is made in one place, the registry of the
// digest services (digest/qavvariants.h), when the library is loaded;
// until then each dispatch holds its list's last entry, so nothing that
// runs earlier meets a variant this CPU might lack. A variant's name is
// also the symbol of its function, with the prefix qav_, so tools find it
// unmangled.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qav::engine {

// What a variant does (Impl: its functions, and any figures of its own,
// such as its lanes), with its name and the cpu::Feature bits it needs.
template <class Impl>
struct Variant : Impl {
    const char* name;
    std::uint32_t needs;
};

// The first variant of a list that a CPU with these features runs, or null.
template <class Impl>
const Variant<Impl>* first_runnable(std::span<const Variant<Impl>> list, std::uint32_t features) noexcept
{
    for (const Variant<Impl>& v : list)
        if ((v.needs & features) == v.needs)
            return &v;
    return nullptr;
}

// An engine's list and the variant its calls go to. The pointer is atomic
// only so that a test may switch variants between runs of the worker
// threads; a relaxed load costs what a plain one does.
template <class Impl>
class Dispatch {
public:
    using V = Variant<Impl>;

    // `portable_last`: the list's last entry runs on every CPU.
    constexpr Dispatch(std::span<const V> list, bool portable_last) noexcept
        : list_(list), portable_last_(portable_last), chosen_(portable_last ? &list.back() : nullptr)
    {
    }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

    const V* get() const noexcept { return chosen_.load(std::memory_order_relaxed); }
    const V* operator->() const noexcept { return get(); }
    std::span<const V> list() const noexcept { return list_; }

    // The first variant these features run; the portable one, or none.
    void choose(std::uint32_t features) noexcept
    {
        const V* v = first_runnable(list_, features);
        set(v == nullptr && portable_last_ ? &list_.back() : v);
    }
    void set(const V* v) noexcept { chosen_.store(v, std::memory_order_relaxed); }

private:
    std::span<const V> list_;
    bool portable_last_;
    std::atomic<const V*> chosen_;
};

}  // namespace qav::engine
