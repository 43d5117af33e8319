// cksum of one file with the package's engine, printed as coreutils' cksum
// prints it, for timing against cksum itself: qav_cksum_file FILE [file|read|mmap|none [KIB]].
// file (the default): the package's own reader, qav::digest_file of CRC, on
// QAV_THREADS threads (unset: one per processor), as QAVFileDigest reads;
// read: read(2) into a buffer of KIB KiB (256) on one core, as a stream
// would; mmap: the file mapped and read in place; none: the reads alone, no
// CRC (one core's copy out of the page cache, its I/O floor).
#include "digest/qavmd.h"
#include "digest/qavfile.h"
#include "engine/qavbytes.h"
#include "engine/qavcrc.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qav_cksum_file FILE [file|read|mmap|none [KIB]]\n");
        return 2;
    }
    const char* mode = argc > 2 ? argv[2] : "file";
    if (std::strcmp(mode, "file") == 0) {
        std::uint8_t out[qav::MAX_OUT];
        const int err = qav::digest_file(*qav::find_algorithm("CRC", 3), argv[1], out);
        if (err != 0) {
            std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(err));
            return 1;
        }
        std::printf("%" PRIu32 " %" PRIu64 "\n", qav::load_be32(out), qav::load_be64(out + 4));
        return 0;
    }
    const int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    using qav::engine::Cksum;
    std::uint32_t s = Cksum::INIT;
    std::uint64_t total = 0;
    if (std::strcmp(mode, "mmap") == 0) {
        struct stat st;
        fstat(fd, &st);
        total = static_cast<std::uint64_t>(st.st_size);
        void* p = mmap(nullptr, total, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p == MAP_FAILED) {
            std::perror("mmap");
            return 1;
        }
        Cksum::compress(&s, static_cast<const std::uint8_t*>(p), total);
    } else {
        const bool crc = std::strcmp(mode, "none") != 0;
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(argc > 3 ? std::atoi(argv[3]) : 256) * 1024);
        for (;;) {
            const ssize_t n = read(fd, buf.data(), buf.size());
            if (n < 0) {
                std::perror("read");
                return 1;
            }
            if (n == 0)
                break;
            if (crc)
                Cksum::compress(&s, buf.data(), static_cast<std::size_t>(n));
            total += static_cast<std::uint64_t>(n);
        }
    }
    std::printf("%" PRIu32 " %" PRIu64 "\n", Cksum::final(s, total), total);
    return 0;
}
