/* Loads QAVFUNC.DLL the way regina.exe does on Windows: regina.dll first
 * (the program's own library), then LoadLibrary of the module name and
 * GetProcAddress of each registered entry. Calls every function the
 * package registers, with the stand-in regina.dll as the services.
 *
 *   qav_winhost full      the stand-in beside it: every call and its answer
 *   qav_winhost lacking   a stand-in without RexxVariablePool: the calls
 *                         that set a variable are refused (448), the rest
 *                         work
 *   qav_winhost absent    no regina.dll: the package loads, the results
 *                         that fit the host's buffer still come, and what
 *                         needs a service is refused (445, 448)
 * Exit 0 when every check holds; each fault prints a FAIL line. */
#define INCL_REXXSAA
#define INCL_RXSHV
#define WIN32_LEAN_AND_MEAN
#include <rexxsaa.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qav_functions.h"

/* Regina's default result buffer. */
#define REGINA_RESULT 256

static int faults;

#define CHECK(cond, ...)                           \
    do {                                           \
        if (!(cond)) {                             \
            ++faults;                              \
            printf("FAIL %s:%d: ", __FILE__, __LINE__); \
            printf(__VA_ARGS__);                   \
            printf("\n");                          \
        }                                          \
    } while (0)

typedef APIRET APIENTRY Entry(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING);
typedef int Calls(void);
typedef int Call(int, const char **, const char **, const char **);
typedef int Registered(const char *);
typedef const char *Variable(const char *);
typedef long BlocksOut(void);
typedef APIRET APIENTRY FreeMemory(PVOID);

static HMODULE package, regina;

static FARPROC need(HMODULE m, const char *name)
{
    FARPROC p = GetProcAddress(m, name);
    if (p == NULL) {
        printf("FAIL: no %s\n", name);
        exit(1);
    }
    return p;
}

static const char *entry_of(const char *rexxname);

/* The entry the package registered for rexxname, resolved as the
 * interpreter resolves it; NULL when it registered none. Without a
 * regina.dll nothing records registrations: the entry of the package's
 * table then. */
static Entry *resolve(const char *rexxname)
{
    if (regina == NULL)
        return (Entry *)(void *)GetProcAddress(package, entry_of(rexxname));
    Calls *calls = (Calls *)(void *)need(regina, "StandinCalls");
    Call *call = (Call *)(void *)need(regina, "StandinCall");
    for (int i = calls() - 1; i >= 0; --i) {
        const char *name, *module, *entry;
        if (call(i, &name, &module, &entry) && _stricmp(name, rexxname) == 0)
            return (Entry *)(void *)GetProcAddress(package, entry);
    }
    return NULL;
}

/* A call with the host's result buffer of `room` bytes; the value is
 * copied to out (NUL-terminated) and a block the package allocated is
 * freed as the interpreter frees it. */
static APIRET invoke(const char *rexxname, ULONG argc, RXSTRING *argv, ULONG room, char *out, ULONG *outlen)
{
    char buf[REGINA_RESULT];
    RXSTRING result;
    result.strptr = buf;
    result.strlength = room;
    Entry *fn = resolve(rexxname);
    if (fn == NULL) {
        printf("FAIL: %s is not registered\n", rexxname);
        ++faults;
        return 9999;
    }
    const APIRET rc = fn(rexxname, argc, argv, "SESSION", &result);
    *outlen = 0;
    out[0] = '\0';
    if (rc == 0 && result.strptr != NULL) {
        memcpy(out, result.strptr, result.strlength);
        out[result.strlength] = '\0';
        *outlen = result.strlength;
    }
    if (result.strptr != buf && result.strptr != NULL)
        ((FreeMemory *)(void *)need(regina, "RexxFreeMemory"))(result.strptr);
    return rc;
}

static RXSTRING arg(const char *p, ULONG n)
{
    RXSTRING r;
    r.strptr = (char *)p;
    r.strlength = n;
    return r;
}
#define ARG(s) arg(s, (ULONG)strlen(s))

/* The names and entries QAVLoadFuncs registers: rexx/functions.txt, the
   list the function table is built from. */
#define NNAMES (sizeof qav_functions / sizeof qav_functions[0])

static const char *entry_of(const char *rexxname)
{
    for (size_t i = 0; i < NNAMES; ++i)
        if (strcmp(qav_functions[i][0], rexxname) == 0)
            return qav_functions[i][1];
    return rexxname;
}

static void write_file(const char *path, const unsigned char *data, size_t n)
{
    FILE *f = fopen(path, "wb");
    if (f == NULL || fwrite(data, 1, n, f) != n || fclose(f) != 0) {
        printf("FAIL: cannot write %s\n", path);
        exit(1);
    }
}

static void registration(void)
{
    char out[REGINA_RESULT + 1];
    ULONG len;
    RXSTRING extra = ARG("");
    Entry *load = (Entry *)(void *)need(package, "QAVLoadFuncs");
    RXSTRING result = arg(out, sizeof out);
    CHECK(load("QAVLOADFUNCS", 1, &extra, "SESSION", &result) == 40, "QAVLoadFuncs with an argument is not 40");
    CHECK(((Calls *)(void *)need(regina, "StandinCalls"))() == 0, "a refused QAVLoadFuncs registered names");
    result = arg(out, sizeof out);
    CHECK(load("QAVLOADFUNCS", 0, NULL, "SESSION", &result) == 0 && result.strlength == 0, "QAVLoadFuncs failed");

    Calls *calls = (Calls *)(void *)need(regina, "StandinCalls");
    Call *call = (Call *)(void *)need(regina, "StandinCall");
    CHECK(calls() == (int)NNAMES, "%d registrations, not %d", calls(), (int)NNAMES);
    for (size_t i = 0; i < NNAMES; ++i) {
        int seen = 0;
        for (int j = 0; j < calls(); ++j) {
            const char *name, *module, *entry;
            call(j, &name, &module, &entry);
            if (strcmp(name, qav_functions[i][0]) == 0) {
                ++seen;
                CHECK(strcmp(module, "QAVFUNC") == 0, "%s registered under module %s", name, module);
                CHECK(strcmp(entry, qav_functions[i][1]) == 0, "%s registered as entry %s", name, entry);
                CHECK(GetProcAddress(package, entry) != NULL, "QAVFUNC.DLL does not export %s", entry);
            }
        }
        CHECK(seen == 1, "%s registered %d times", qav_functions[i][0], seen);
    }
    /* A second load leaves the registered names alone. */
    CHECK(invoke("QAVLoadFuncs", 0, NULL, REGINA_RESULT, out, &len) == 0, "second QAVLoadFuncs failed");
    CHECK(calls() == (int)NNAMES, "a second QAVLoadFuncs registered again");
}

static void digests(void)
{
    static const struct {
        const char *fn, *data;
        ULONG len;
        const char *want;
    } cases[] = {
        {"QAV_MD5", "abc", 3, "900150983cd24fb0d6963f7d28e17f72"},
        {"VADovi3", "abc", 3, "900150983cd24fb0d6963f7d28e17f72"},
        {"QAV_MD5", "a\0\r\n\x1a", 5, "4bad7298d50d7914db82fe616fbd4c55"},
        {"QAV_MD5", "", 0, "d41d8cd98f00b204e9800998ecf8427e"},
        {"QAV_MD4", "abc", 3, "a448017aaf21d8525fc10ae87aa6729d"},
        {"QAV_SHA", "abc", 3, "A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D"},
        {"QAV_SHA256", "abc", 3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"QAV_SHA512", "abc", 3,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    };
    /* In Regina's buffer, and in a block from RexxAllocateMemory when the
     * buffer is too small; without the allocator, refused with 445. */
    static const ULONG rooms[] = {REGINA_RESULT, 8};
    for (size_t r = 0; r < 2; ++r)
        for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
            char out[REGINA_RESULT + 1];
            ULONG len;
            RXSTRING a = arg(cases[i].data, cases[i].len);
            const APIRET rc = invoke(cases[i].fn, 1, &a, rooms[r], out, &len);
            if (regina == NULL && strlen(cases[i].want) >= rooms[r])
                CHECK(rc == 445, "%s with %lu bytes of room and no allocator: rc %lu", cases[i].fn, rooms[r], rc);
            else
                CHECK(rc == 0 && strcmp(out, cases[i].want) == 0, "%s (case %d, %lu bytes of room): rc %lu, '%s'",
                      cases[i].fn, (int)i, rooms[r], rc, out);
        }
    if (regina != NULL) {
        BlocksOut *blocks = (BlocksOut *)(void *)need(regina, "StandinBlocksOut");
        CHECK(blocks() == 0, "%ld result blocks not freed", blocks());
    }
    char out[REGINA_RESULT + 1];
    ULONG len;
    RXSTRING empty = ARG("");
    CHECK(invoke("QAV_SHA", 1, &empty, REGINA_RESULT, out, &len) == 444, "QAV_SHA('') is not 444");
    CHECK(invoke("QAV_MD5", 0, NULL, REGINA_RESULT, out, &len) == 443, "QAV_MD5() is not 443");
}

static void files(void)
{
    static const unsigned char text[] = "line1\r\nline2\n\x1a after ctrl-z\r\0end\r\n";
    write_file("qav_binary.bin", text, sizeof text - 1);
    /* Large enough to be read ahead on the call's own thread. */
    const size_t big = 3 * 1048576 + 5;
    unsigned char *data = malloc(big);
    if (data == NULL)
        exit(1);
    for (size_t i = 0; i < big; ++i)
        data[i] = (unsigned char)(i % 251);
    write_file("qav_big.bin", data, big);
    free(data);

    static const struct {
        const char *file, *alg, *want;
    } cases[] = {
        {"qav_binary.bin", "MD5", "a556e6b7ae544da0b675f5419d324949"},
        {"qav_binary.bin", "sha-256", "dd76f4aa10150572da9d32288b0ebb31a3a4b4b9d5532c2e8954a7037c5f2705"},
        {"qav_big.bin", "", "028bfcc1395093c0df0dc731de96e1b5"},
        {"qav_big.bin", "SHA", "2E9A2143 BEEA54B1 51B99223 28B9B996 B921188D"},
    };
    char out[REGINA_RESULT + 1];
    ULONG len;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        RXSTRING a[2] = {ARG(cases[i].file), ARG(cases[i].alg)};
        const APIRET rc = invoke("QAVFileDigest", 2, a, REGINA_RESULT, out, &len);
        CHECK(rc == 0 && strcmp(out, cases[i].want) == 0, "QAVFileDigest('%s', '%s'): rc %lu, '%s'", cases[i].file,
              cases[i].alg, rc, out);
    }

    /* The reason for a failure in the caller's variable, through
     * RexxVariablePool; without a variable the call is refused. Without
     * the service, naming a variable is refused with 448. */
    const int pool = regina != NULL && GetProcAddress(regina, "RexxVariablePool") != NULL;
    Variable *var = pool ? (Variable *)(void *)need(regina, "StandinVariable") : NULL;
    static const struct {
        const char *file, *why;
    } failures[] = {
        {"qav_missing.bin", "No such file or directory"},
        {".", "Is a directory"},
        {"qav_binary.bin", ""},
    };
    for (size_t i = 0; i < sizeof failures / sizeof failures[0]; ++i) {
        RXSTRING a[3] = {ARG(failures[i].file), ARG("MD5"), ARG("WHY")};
        const APIRET rc = invoke("QAVFileDigest", 3, a, REGINA_RESULT, out, &len);
        if (!pool) {
            CHECK(rc == 448, "QAVFileDigest('%s',,'WHY') without RexxVariablePool: rc %lu", failures[i].file, rc);
            continue;
        }
        const char *why = var("WHY");
        CHECK(rc == 0 && why != NULL && strcmp(why, failures[i].why) == 0, "QAVFileDigest('%s',,'WHY'): rc %lu, WHY '%s'",
              failures[i].file, rc, why ? why : "(unset)");
        CHECK((*failures[i].why == '\0') == (len > 0), "QAVFileDigest('%s',,'WHY') gave '%s'", failures[i].file, out);
        if (*failures[i].why != '\0')
            CHECK(invoke("QAVFileDigest", 1, a, REGINA_RESULT, out, &len) == 447, "QAVFileDigest('%s') is not 447",
                  failures[i].file);
    }
}

static void incremental(void)
{
    char ctx[REGINA_RESULT + 1], out[REGINA_RESULT + 1];
    ULONG ctxlen, len;
    RXSTRING alg = ARG("SHA-256");
    CHECK(invoke("QAVDigestInit", 1, &alg, REGINA_RESULT, ctx, &ctxlen) == 0 && ctxlen > 0, "QAVDigestInit failed");
    static const char *const pieces[] = {"a", "", "bc"};
    for (size_t i = 0; i < 3; ++i) {
        RXSTRING a[2] = {arg(ctx, ctxlen), ARG(pieces[i])};
        CHECK(invoke("QAVDigestUpdate", 2, a, REGINA_RESULT, out, &len) == 0 && len > 0, "QAVDigestUpdate failed");
        memcpy(ctx, out, len);
        ctxlen = len;
    }
    RXSTRING c = arg(ctx, ctxlen);
    CHECK(invoke("QAVDigestFinal", 1, &c, REGINA_RESULT, out, &len) == 0 &&
              strcmp(out, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad") == 0,
          "QAVDigestFinal: '%s'", out);
    RXSTRING bad = ARG("not a context");
    CHECK(invoke("QAVDigestFinal", 1, &bad, REGINA_RESULT, out, &len) == 449, "a bad context is not 449");
}

static void dropping(void)
{
    char out[REGINA_RESULT + 1];
    ULONG len;
    if (regina == NULL) {
        CHECK(invoke("QAVDropFuncs", 0, NULL, REGINA_RESULT, out, &len) == 0, "QAVDropFuncs failed");
        return;
    }
    Registered *registered = (Registered *)(void *)need(regina, "StandinRegistered");
    CHECK(invoke("QAVDropFuncs", 0, NULL, REGINA_RESULT, out, &len) == 0, "QAVDropFuncs failed");
    for (size_t i = 0; i < NNAMES; ++i)
        CHECK(!registered(qav_functions[i][0]), "%s still registered", qav_functions[i][0]);
    CHECK(((Calls *)(void *)need(regina, "StandinDeregistrations"))() == (int)NNAMES, "not %d deregistrations",
          (int)NNAMES);
}

int main(int argc, char **argv)
{
    const char *mode = argc > 1 ? argv[1] : "full";
    const int absent = strcmp(mode, "absent") == 0;
    regina = LoadLibraryA("regina.dll");
    if ((regina == NULL) != absent) {
        printf("FAIL: regina.dll %s\n", absent ? "found" : "not loaded");
        return 1;
    }
    /* Regina asks for the module by the name registered, QAVFUNC. */
    package = LoadLibraryA("QAVFUNC");
    if (package == NULL) {
        printf("FAIL: LoadLibrary(QAVFUNC): error %lu\n", GetLastError());
        return 1;
    }
    for (size_t i = 0; i < NNAMES; ++i)
        CHECK(GetProcAddress(package, qav_functions[i][1]) != NULL, "QAVFUNC.DLL does not export %s", qav_functions[i][1]);
    if (regina != NULL) {
        registration();
    } else {
        char out[REGINA_RESULT + 1];
        ULONG len;
        CHECK(invoke("QAVLoadFuncs", 0, NULL, REGINA_RESULT, out, &len) == 0, "QAVLoadFuncs without regina.dll");
    }
    digests();
    files();
    incremental();
    dropping();
    CHECK(FreeLibrary(package), "FreeLibrary failed");
    printf("%s: %d faults\n", mode, faults);
    return faults ? 1 : 0;
}
