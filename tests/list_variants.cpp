// Prints every engine's variant list as dispatch reads it, one variant a
// line: its name (also its symbol, qav_NAME) and whether this CPU runs it.
#include "engine/qavblake3.h"
#include "engine/qavengine.h"

#include <cstdio>

namespace {

template <class E>
void list()
{
    for (const auto& v : E::variants)
        std::printf("%s %s\n", v.name, qav::cpu::has(v.needs) ? "runs" : "lacks");
}

}  // namespace

int main()
{
    using namespace qav::engine;
    list<Md5>();
    list<Md4>();
    list<Sha1>();
    list<Sha256>();
    list<Sha512>();
    list<Blake3>();
    return 0;
}
