// A whole-file BLAKE3 digest, as b3sum prints it (hex, two spaces, the
// name), for timing the whole process against b3sum: the file is mapped
// and hashed in one call on QAV_B3_THREADS threads (0, the default: one per
// processor). One thread maps the pages in before it starts, which here
// cost less than taking the faults while hashing; many take their own
// faults, side by side.
#include "digest/qavblake3.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* env = std::getenv("QAV_B3_THREADS");
    const unsigned threads = env != nullptr ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : 0;
    int status = 0;
    for (int a = 1; a < argc; ++a) {
        const int fd = open(argv[a], O_RDONLY);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) {
            std::perror(argv[a]);
            status = 1;
            continue;
        }
        const auto n = static_cast<std::size_t>(st.st_size);
        const std::uint8_t* p = nullptr;
        void* map = MAP_FAILED;
        if (n > 0) {
            map = mmap(nullptr, n, PROT_READ, MAP_SHARED | (threads == 1 ? MAP_POPULATE : 0), fd, 0);
            if (map == MAP_FAILED) {
                std::perror(argv[a]);
                status = 1;
                close(fd);
                continue;
            }
            p = static_cast<const std::uint8_t*>(map);
        }
        std::uint8_t out[32];
        qav::blake3::hash(p, n, out, sizeof out, threads);
        for (std::uint8_t c : out)
            std::printf("%02x", c);
        std::printf("  %s\n", argv[a]);
        if (map != MAP_FAILED)
            munmap(map, n);
        close(fd);
    }
    return status;
}
