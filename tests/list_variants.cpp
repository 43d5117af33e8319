// Prints every engine's variant list as dispatch reads it, one variant a
// line: its name (also its symbol, qav_NAME) and whether this CPU runs it.
#include "engine/qavcrc.h"
#include "engine/qavblake3.h"
#include "engine/qavengine.h"
#include "engine/qavrmdsm3.h"
#include "engine/qavkeccak.h"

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
    list<Ripemd160>();
    list<Sm3>();
    // Keccak's forms, one list for every rate.
    for (const auto& v : keccak::KECCAK_VARIANTS)
        std::printf("%s %s\n", v.name, qav::cpu::has(v.needs) ? "runs" : "lacks");
    list<Crc32b>();
    list<Cksum>();
    list<BsdSum>();
    list<SysvSum>();
    list<Blake3>();
    return 0;
}
