/* A file system of the tests' own, in FUSE: one file, "file", holding the
 * bytes of BACKING, whose reads fail with EIO from byte N on. It stands
 * for a disk or a network file system that fails part way through a file
 * read through the C library's streams, which an LD_PRELOAD shim cannot
 * reach. Reads go straight through (direct_io), so a read that stops at
 * byte N is the reader's, and the next one gets the error.
 * Usage: eiofs BACKING N MOUNTPOINT   (as root; unmount with umount) */
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static char *data;
static size_t size;
static off_t fail_at;

static int fs_getattr(const char *path, struct stat *st, struct fuse_file_info *fi)
{
    (void)fi;
    memset(st, 0, sizeof *st);
    if (strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (strcmp(path, "/file") != 0)
        return -ENOENT;
    st->st_mode = S_IFREG | 0444;
    st->st_nlink = 1;
    st->st_size = (off_t)size;
    return 0;
}

static int fs_readdir(const char *path, void *buf, fuse_fill_dir_t fill, off_t off, struct fuse_file_info *fi,
                      enum fuse_readdir_flags flags)
{
    (void)off, (void)fi, (void)flags;
    if (strcmp(path, "/") != 0)
        return -ENOENT;
    fill(buf, ".", NULL, 0, 0);
    fill(buf, "..", NULL, 0, 0);
    fill(buf, "file", NULL, 0, 0);
    return 0;
}

static int fs_open(const char *path, struct fuse_file_info *fi)
{
    if (strcmp(path, "/file") != 0)
        return -ENOENT;
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EACCES;
    fi->direct_io = 1;
    return 0;
}

static int fs_read(const char *path, char *buf, size_t n, off_t off, struct fuse_file_info *fi)
{
    (void)path, (void)fi;
    if (off >= fail_at)
        return -EIO;
    if ((size_t)off >= size)
        return 0;
    size_t k = size - (size_t)off;
    if (k > n)
        k = n;
    if ((off_t)k > fail_at - off)
        k = (size_t)(fail_at - off);
    memcpy(buf, data + off, k);
    return (int)k;
}

static const struct fuse_operations ops = {
    .getattr = fs_getattr,
    .readdir = fs_readdir,
    .open = fs_open,
    .read = fs_read,
};

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: eiofs BACKING N MOUNTPOINT\n");
        return 2;
    }
    FILE *f = fopen(argv[1], "rb");
    if (f == NULL) {
        perror(argv[1]);
        return 2;
    }
    fseek(f, 0, SEEK_END);
    size = (size_t)ftell(f);
    rewind(f);
    data = malloc(size ? size : 1);
    if (data == NULL || fread(data, 1, size, f) != size) {
        fprintf(stderr, "eiofs: cannot read %s\n", argv[1]);
        return 2;
    }
    fclose(f);
    fail_at = (off_t)strtoll(argv[2], NULL, 10);
    char *args[] = {argv[0], argv[3], "-o", "ro", NULL};
    return fuse_main(4, args, &ops, NULL);
}
