// A whole-file BLAKE3 digest, as b3sum prints it (hex, two spaces, the
// name), for timing the whole process against b3sum:
//   qav_b3file [file|mmap] FILE...
// file (the default): the package's own reader, qav::digest_file, on
// QAV_THREADS threads (unset: one per processor), as QAVFileDigest reads;
// mmap: the file mapped and hashed in one call on QAV_B3_THREADS threads
// (0, the default: one per processor), the tree's floor without the
// kernel's copy. One thread maps the pages in before it starts, which here
// cost less than taking the faults while hashing; many take their own
// faults, side by side.
#include "digest/qavmd.h"
#include "digest/qavblake3.h"
#include "digest/qavfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int mapped(const char* path, unsigned threads, std::uint8_t out[32])
{
    const int fd = open(path, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return errno;
    const auto n = static_cast<std::size_t>(st.st_size);
    const std::uint8_t* p = nullptr;
    void* map = MAP_FAILED;
    if (n > 0) {
        map = mmap(nullptr, n, PROT_READ, MAP_SHARED | (threads == 1 ? MAP_POPULATE : 0), fd, 0);
        if (map == MAP_FAILED) {
            const int err = errno;
            close(fd);
            return err;
        }
        p = static_cast<const std::uint8_t*>(map);
    }
    qav::blake3::hash(p, n, out, 32, threads);
    if (map != MAP_FAILED)
        munmap(map, n);
    close(fd);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int a = 1;
    bool map = false;
    if (a < argc && (std::strcmp(argv[a], "mmap") == 0 || std::strcmp(argv[a], "file") == 0))
        map = std::strcmp(argv[a++], "mmap") == 0;
    const char* env = std::getenv("QAV_B3_THREADS");
    const unsigned threads = env != nullptr ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : 0;
    const qav::Algorithm& b3 = *qav::find_algorithm("BLAKE3", 6);
    int status = 0;
    for (; a < argc; ++a) {
        std::uint8_t out[32];
        const int err = map ? mapped(argv[a], threads, out) : qav::digest_file(b3, argv[a], out);
        if (err != 0) {
            std::fprintf(stderr, "%s: %s\n", argv[a], std::strerror(err));
            status = 1;
            continue;
        }
        for (std::uint8_t c : out)
            std::printf("%02x", c);
        std::printf("  %s\n", argv[a]);
    }
    return status;
}
