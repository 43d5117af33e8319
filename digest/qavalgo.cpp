#include "qavalgo.h"

namespace qav {
namespace {

// Every algorithm the package offers, the default first.
constinit const AlgoRow* const ALGORITHMS[] = {&MD5_ROW, &MD4_ROW, &SHA1_ROW, &SHA256_ROW, &SHA512_ROW};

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

const AlgoRow* FIND_ALGORITHM(const char* name, std::size_t length) noexcept
{
    if (name == nullptr || length == 0)
        return ALGORITHMS[0];
    for (const AlgoRow* row : ALGORITHMS)
        if (same_name(row->name, name, length) || same_name(row->aliases[0], name, length) ||
            same_name(row->aliases[1], name, length))
            return row;
    return nullptr;
}

const AlgoRow* ALGORITHM_BY_ID(std::uint8_t id) noexcept
{
    for (const AlgoRow* row : ALGORITHMS)
        if (row->id == id)
            return row;
    return nullptr;
}

}  // namespace qav
