#include "qavalgo.h"

#include <array>

namespace qav {
namespace {

constinit const auto ALGORITHMS = table_of(Descriptions{});

bool same_name(const char* want, const char* name, std::size_t length) noexcept
{
    if (want == nullptr)
        return false;
    std::size_t i = 0;
    for (; i < length; ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (want[i] == '\0' || want[i] != c)
            return false;
    }
    return want[i] == '\0';
}

}  // namespace

const Algorithm* algorithms_begin() noexcept { return ALGORITHMS.data(); }
const Algorithm* algorithms_end() noexcept { return ALGORITHMS.data() + ALGORITHMS.size(); }

const Algorithm* find_algorithm(const char* name, std::size_t length) noexcept
{
    if (name == nullptr || length == 0)
        return &ALGORITHMS[0];
    for (const Algorithm& a : ALGORITHMS)
        if (same_name(a.names.name, name, length) || same_name(a.names.aliases[0], name, length) ||
            same_name(a.names.aliases[1], name, length))
            return &a;
    return nullptr;
}

const Algorithm* algorithm_by_id(std::uint8_t id) noexcept
{
    for (const Algorithm& a : ALGORITHMS)
        if (a.id == id)
            return &a;
    return nullptr;
}

}  // namespace qav
