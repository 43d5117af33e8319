/* A fault injector for the tests, loaded with LD_PRELOAD: the reads of
 * files whose name contains QAV_FAULT_NAME, by read() or at an offset by
 * pread(), go wrong as QAV_FAULT says; N counts from the file's start.
 *   eio=N     a read that would pass byte N fails with EIO
 *   short     every read gives one byte
 *   eintr     every other read is interrupted (EINTR) before it reads
 *   shrink=N  the file ends at byte N
 *   grow=N    when reading passes byte N, 4096 bytes of 'G' are appended
 * At exit it appends to QAV_FAULT_LOG how many faults it made, so that a
 * test can see it fired. */
/* open and open64 both, under their own names. */
#undef _FILE_OFFSET_BITS
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum { NONE, EIO_AT, SHORT, EINTR_EVERY, SHRINK, GROW };

#define MAXFD 4096
static int mode = -1;
static long long limit;
static const char *name;
static char *paths[MAXFD];
static long long offsets[MAXFD];
static int flips[MAXFD];
static long faults;

static void setup(void)
{
    if (mode != -1)
        return;
    const char *f = getenv("QAV_FAULT");
    name = getenv("QAV_FAULT_NAME");
    mode = NONE;
    if (f == NULL || name == NULL || *name == '\0')
        return;
    if (strncmp(f, "eio=", 4) == 0)
        mode = EIO_AT, limit = atoll(f + 4);
    else if (strcmp(f, "short") == 0)
        mode = SHORT;
    else if (strcmp(f, "eintr") == 0)
        mode = EINTR_EVERY;
    else if (strncmp(f, "shrink=", 7) == 0)
        mode = SHRINK, limit = atoll(f + 7);
    else if (strncmp(f, "grow=", 5) == 0)
        mode = GROW, limit = atoll(f + 5);
}

static int track(int fd, const char *path)
{
    setup();
    if (fd >= 0 && fd < MAXFD) {
        free(paths[fd]);
        paths[fd] = NULL;
        if (mode != NONE && strstr(path, name) != NULL)
            paths[fd] = strdup(path);
        offsets[fd] = 0;
        flips[fd] = 0;
    }
    return fd;
}

int open(const char *path, int flags, ...)
{
    static int (*real)(const char *, int, ...);
    if (real == NULL)
        real = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
    va_list ap;
    va_start(ap, flags);
    const mode_t m = (flags & O_CREAT) ? (mode_t)va_arg(ap, int) : 0;
    va_end(ap);
    return track(real(path, flags, m), path);
}

int open64(const char *path, int flags, ...)
{
    static int (*real)(const char *, int, ...);
    if (real == NULL)
        real = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open64");
    va_list ap;
    va_start(ap, flags);
    const mode_t m = (flags & O_CREAT) ? (mode_t)va_arg(ap, int) : 0;
    va_end(ap);
    return track(real(path, flags, m), path);
}

/* The fault for a read of n bytes at byte `at`: -1 to fail with errno
 * set, 0 to give the end of the file, else 1 and n as it may be read. */
static int fault(int fd, long long at, size_t *n, int *flip)
{
    switch (mode) {
    case EIO_AT:
        if (at + (long long)*n > limit) {
            __atomic_add_fetch(&faults, 1, __ATOMIC_RELAXED);
            errno = EIO;
            return -1;
        }
        break;
    case SHORT:
        __atomic_add_fetch(&faults, 1, __ATOMIC_RELAXED);
        *n = 1;
        break;
    case EINTR_EVERY:
        if ((*flip ^= 1) != 0) {
            __atomic_add_fetch(&faults, 1, __ATOMIC_RELAXED);
            errno = EINTR;
            return -1;
        }
        break;
    case SHRINK:
        if (at >= limit) {
            __atomic_add_fetch(&faults, 1, __ATOMIC_RELAXED);
            return 0;
        }
        if (at + (long long)*n > limit)
            *n = (size_t)(limit - at);
        break;
    case GROW:
        if (at >= limit && __atomic_exchange_n(&limit, -1, __ATOMIC_RELAXED) >= 0) {  /* once */
            char more[4096];
            memset(more, 'G', sizeof more);
            static int (*real_open)(const char *, int, ...);
            if (real_open == NULL)
                real_open = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
            const int w = real_open(paths[fd], O_WRONLY | O_APPEND);
            if (w >= 0) {
                if (write(w, more, sizeof more) == (ssize_t)sizeof more)
                    __atomic_add_fetch(&faults, 1, __ATOMIC_RELAXED);
                close(w);
            }
        }
        break;
    }
    return 1;
}

ssize_t read(int fd, void *buf, size_t n)
{
    static ssize_t (*real)(int, void *, size_t);
    if (real == NULL)
        real = (ssize_t (*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
    if (fd < 0 || fd >= MAXFD || paths[fd] == NULL || n == 0)
        return real(fd, buf, n);
    /* Where a regular file's offset is, as the reader may have moved it;
     * the bytes read so far of what has none. */
    const off64_t pos = lseek64(fd, 0, SEEK_CUR);
    const long long at = pos >= 0 ? (long long)pos : offsets[fd];
    const int f = fault(fd, at, &n, &flips[fd]);
    if (f <= 0)
        return f;
    const ssize_t got = real(fd, buf, n);
    if (got > 0)
        offsets[fd] += got;
    return got;
}

/* Every other pread of each thread is interrupted. */
static __thread int pread_flip;

ssize_t pread(int fd, void *buf, size_t n, off_t at)
{
    static ssize_t (*real)(int, void *, size_t, off_t);
    if (real == NULL)
        real = (ssize_t (*)(int, void *, size_t, off_t))dlsym(RTLD_NEXT, "pread");
    if (fd < 0 || fd >= MAXFD || paths[fd] == NULL || n == 0)
        return real(fd, buf, n, at);
    const int f = fault(fd, (long long)at, &n, &pread_flip);
    return f <= 0 ? f : real(fd, buf, n, at);
}

ssize_t pread64(int fd, void *buf, size_t n, off64_t at)
{
    static ssize_t (*real)(int, void *, size_t, off64_t);
    if (real == NULL)
        real = (ssize_t (*)(int, void *, size_t, off64_t))dlsym(RTLD_NEXT, "pread64");
    if (fd < 0 || fd >= MAXFD || paths[fd] == NULL || n == 0)
        return real(fd, buf, n, at);
    const int f = fault(fd, (long long)at, &n, &pread_flip);
    return f <= 0 ? f : real(fd, buf, n, at);
}

__attribute__((destructor)) static void report(void)
{
    const char *log = getenv("QAV_FAULT_LOG");
    if (log == NULL || faults == 0)
        return;
    FILE *f = fopen(log, "a");
    if (f != NULL) {
        fprintf(f, "%ld\n", faults);
        fclose(f);
    }
}
