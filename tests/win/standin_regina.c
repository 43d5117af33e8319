/* A stand-in for Regina's regina.dll, for the Windows host test: the
 * services QAVFUNC.DLL imports, with Regina's answers, recording what the
 * package asks for. Built twice: whole, and without RexxVariablePool (a
 * regina.dll that lacks a service the package imports). */
#define __REGINA_DLL /* rexxsaa.h declares the services dllexport */
#define INCL_REXXSAA
#define INCL_RXSHV
#define WIN32_LEAN_AND_MEAN
#include <rexxsaa.h>

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#define STANDIN_EXPORT __declspec(dllexport)

/* Room for the package's twelve names, several times over. */
#define MAX_CALLS 64
#define MAX_NAME 64

struct registration {
    char name[MAX_NAME], module[MAX_NAME], entry[MAX_NAME];
};

static struct registration calls[MAX_CALLS];
static int ncalls;
static int deregistrations;
static char table[MAX_CALLS][MAX_NAME]; /* registered names, upper-cased; "" is a free row */
static char varname[MAX_CALLS][MAX_NAME];
static char *varvalue[MAX_CALLS];
static int nvars;
static long blocks_out;

static void copy_name(char *dst, const char *src, int upper)
{
    size_t i = 0;
    for (; src[i] != '\0' && i + 1 < MAX_NAME; ++i)
        dst[i] = upper ? (char)toupper((unsigned char)src[i]) : src[i];
    dst[i] = '\0';
}

/* The table's row for name (case-blind, as Regina's names are), or -1. */
static int find(const char *name)
{
    char u[MAX_NAME];
    copy_name(u, name, 1);
    for (int i = 0; i < MAX_CALLS; ++i)
        if (table[i][0] != '\0' && strcmp(table[i], u) == 0)
            return i;
    return -1;
}

APIRET APIENTRY RexxRegisterFunctionDll(PCSZ name, PCSZ module, PCSZ entry)
{
    if (ncalls < MAX_CALLS) {
        copy_name(calls[ncalls].name, name, 0);
        copy_name(calls[ncalls].module, module, 0);
        copy_name(calls[ncalls].entry, entry, 0);
        ++ncalls;
    }
    if (find(name) >= 0)
        return RXFUNC_DEFINED;
    for (int i = 0; i < MAX_CALLS; ++i)
        if (table[i][0] == '\0') {
            copy_name(table[i], name, 1);
            return RXFUNC_OK;
        }
    return RXFUNC_NOMEM;
}

APIRET APIENTRY RexxDeregisterFunction(PCSZ name)
{
    ++deregistrations;
    const int i = find(name);
    if (i < 0)
        return RXFUNC_NOTREG;
    table[i][0] = '\0';
    return RXFUNC_OK;
}

APIRET APIENTRY RexxQueryFunction(PCSZ name)
{
    return find(name) >= 0 ? RXFUNC_OK : RXFUNC_NOTREG;
}

#ifndef STANDIN_WITHOUT_VARIABLE_POOL
/* Symbolic sets only, the one request the package makes. */
APIRET APIENTRY RexxVariablePool(PSHVBLOCK b)
{
    for (; b != NULL; b = b->shvnext) {
        if (b->shvcode != RXSHV_SYSET || b->shvname.strlength == 0 || b->shvname.strlength >= MAX_NAME) {
            b->shvret = RXSHV_BADN;
            return RXSHV_BADN;
        }
        char name[MAX_NAME];
        memcpy(name, b->shvname.strptr, b->shvname.strlength);
        name[b->shvname.strlength] = '\0';
        int i = 0;
        while (i < nvars && strcmp(varname[i], name) != 0)
            ++i;
        if (i == MAX_CALLS)
            return RXSHV_MEMFL;
        b->shvret = i < nvars ? RXSHV_OK : RXSHV_NEWV;
        if (i == nvars) {
            strcpy(varname[i], name);
            ++nvars;
        }
        free(varvalue[i]);
        varvalue[i] = malloc(b->shvvalue.strlength + 1);
        if (varvalue[i] == NULL)
            return RXSHV_MEMFL;
        memcpy(varvalue[i], b->shvvalue.strptr, b->shvvalue.strlength);
        varvalue[i][b->shvvalue.strlength] = '\0';
    }
    return RXSHV_OK;
}
#endif

PVOID APIENTRY RexxAllocateMemory(ULONG size)
{
    void *p = malloc(size);
    if (p != NULL)
        ++blocks_out;
    return p;
}

APIRET APIENTRY RexxFreeMemory(PVOID block)
{
    if (block != NULL)
        --blocks_out;
    free(block);
    return 0;
}

/* What the host test reads back. */
STANDIN_EXPORT int StandinCalls(void) { return ncalls; }

STANDIN_EXPORT int StandinCall(int i, const char **name, const char **module, const char **entry)
{
    if (i < 0 || i >= ncalls)
        return 0;
    *name = calls[i].name;
    *module = calls[i].module;
    *entry = calls[i].entry;
    return 1;
}

STANDIN_EXPORT int StandinRegistered(const char *name) { return find(name) >= 0; }

STANDIN_EXPORT int StandinDeregistrations(void) { return deregistrations; }

STANDIN_EXPORT const char *StandinVariable(const char *name)
{
    for (int i = 0; i < nvars; ++i)
        if (strcmp(varname[i], name) == 0)
            return varvalue[i];
    return NULL;
}

STANDIN_EXPORT long StandinBlocksOut(void) { return blocks_out; }
