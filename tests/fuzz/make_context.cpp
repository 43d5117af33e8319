// Writes a context as the package hands it to a program, for
// make_seeds.py: QAVDigestInit(ALGORITHM), or QAVHmacInit(KEY, ALGORITHM),
// then QAVDigestUpdate with DATA where there is some. Into a file, not
// standard output: Windows' would turn its line ends into CR LF.
// Usage: qav_make_context FILE ALGORITHM DATA_HEX [KEY_HEX]
//        qav_make_context --list FILE: the table's names, a line each
#include "../fakehost.h"
#include "digest/qavtable.h"
#include "rexx/qaventry.h"

#include <cstdio>
#include <string>

namespace {

std::string unhex(const std::string& h)
{
    std::string s;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        s += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--list") {
        FILE* f = std::fopen(argv[2], "wb");
        if (f == nullptr)
            return 1;
        for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a)
            std::fprintf(f, "%s\n", a->names.name);
        return std::fclose(f) == 0 ? 0 : 1;
    }
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: qav_make_context FILE ALGORITHM DATA_HEX [KEY_HEX]\n");
        return 2;
    }
    fakehost::reset();
    const std::string algorithm = argv[2], data = unhex(argv[3]);
    std::string ctx;
    {
        fakehost::Result r(256);
        qav::HostRet rc;
        if (argc == 5) {
            const std::string key = unhex(argv[4]);
            fakehost::Arg args[2] = {fakehost::arg(key), fakehost::arg(algorithm)};
            rc = QAVHmacInit("QAVHMACINIT", 2, args, "Q", &r.rx);
        } else {
            fakehost::Arg args[1] = {fakehost::arg(algorithm)};
            rc = QAVDigestInit("QAVDIGESTINIT", 1, args, "Q", &r.rx);
        }
        if (rc != 0)
            return 1;
        ctx = r.value();
    }
    if (!data.empty()) {
        fakehost::Result r(256);
        fakehost::Arg args[2] = {fakehost::arg(ctx), fakehost::arg(data)};
        if (QAVDigestUpdate("QAVDIGESTUPDATE", 2, args, "Q", &r.rx) != 0)
            return 1;
        ctx = r.value();
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr)
        return 1;
    const bool ok = std::fwrite(ctx.data(), 1, ctx.size(), f) == ctx.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
