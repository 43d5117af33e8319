#include "qavstdin.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#endif

namespace qav {

#if !defined(_WIN32)
namespace {

// Regina opens the program's streams on the lowest descriptor free, 0 when
// standard input was closed: a file the program reads would then be read
// as standard input. Whether 0 was closed is noted when the library loads.
bool closed_at_load = false;

__attribute__((constructor)) void note_stdin() noexcept { closed_at_load = fcntl(0, F_GETFD) == -1; }

}  // namespace
#endif

bool stdin_taken_by_interpreter() noexcept
{
#if defined(_WIN32)
    return false;
#else
    if (closed_at_load)
        return true;
    // ooRexx loads its image from beside librexx first; the same file
    // (device and inode) on descriptor 0 is that image.
    struct stat in;
    if (fstat(0, &in) != 0 || !S_ISREG(in.st_mode))
        return false;
    void* sym = dlsym(RTLD_DEFAULT, "RexxCreateInterpreter");
    Dl_info info;
    if (sym == nullptr || dladdr(sym, &info) == 0 || info.dli_fname == nullptr)
        return false;
    std::string image = info.dli_fname;
    const auto slash = image.rfind('/');
    image = (slash == std::string::npos ? std::string() : image.substr(0, slash + 1)) + "rexx.img";
    struct stat img;
    return stat(image.c_str(), &img) == 0 && img.st_dev == in.st_dev && img.st_ino == in.st_ino;
#endif
}

}  // namespace qav
