// The registry of every CPU variant list: the engines' and the text
// writer's. It makes every choice in one place, once, when the library is
// loaded, and lets a test choose again: one variant by name, or every list
// as on a CPU that lacks some features.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qav::variants {

// One list as the registry sees it, whatever its variants do.
struct List {
    const char* engine;  // "sha256", "md5_lanes", "text"
    std::size_t (*size)() noexcept;
    const char* (*name)(std::size_t i) noexcept;
    std::uint32_t (*needs)(std::size_t i) noexcept;
    // The variant dispatch calls; the list's size where it calls none
    // (a list of lanes on a CPU that has none of them).
    std::size_t (*current)() noexcept;
    void (*use)(std::size_t i) noexcept;
    void (*choose)(std::uint32_t features) noexcept;
};

std::span<const List> lists() noexcept;

// Chooses again in every list, as on this CPU without the `off` features
// (cpu::Feature bits; QAV_CPU_OFF's are off already).
void choose_all(std::uint32_t off = 0) noexcept;

// Makes the variant of this name the one its list dispatches to: false
// where no list has it or this CPU lacks what it needs. The other lists
// keep their choice.
bool select(std::string_view variant) noexcept;

}  // namespace qav::variants
