/* A stand-in for Open Object Rexx 5's rexx.h, for a compile check only:
   it declares just what the package uses, with the types ooRexx 5.3 has
   (size_t lengths and counts, no APIRET, APIENTRY, ULONG or PCSZ). The
   real header is used for real builds (cmake -DQAV_REXX=oorexx). */
#ifndef QAV_OOREXX_STANDIN_H
#define QAV_OOREXX_STANDIN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define REXXENTRY
typedef int RexxReturnCode;

typedef struct _RXSTRING {
    size_t strlength;
    char *strptr;
} RXSTRING;
typedef RXSTRING *PRXSTRING;

typedef struct _CONSTRXSTRING {
    size_t strlength;
    const char *strptr;
} CONSTRXSTRING;
typedef CONSTRXSTRING *PCONSTRXSTRING;

typedef size_t REXXENTRY RexxRoutineHandler(const char *, size_t, PCONSTRXSTRING, const char *, PRXSTRING);

typedef struct _SHVBLOCK {
    struct _SHVBLOCK *shvnext;
    CONSTRXSTRING shvname;
    RXSTRING shvvalue;
    size_t shvnamelen;
    size_t shvvaluelen;
    unsigned char shvcode;
    unsigned char shvret;
} SHVBLOCK;
typedef SHVBLOCK *PSHVBLOCK;
#define RXSHV_SYSET 0x03
#define RXSHV_NEWV 0x01

RexxReturnCode REXXENTRY RexxVariablePool(PSHVBLOCK);
RexxReturnCode REXXENTRY RexxRegisterFunctionDll(const char *, const char *, const char *);
RexxReturnCode REXXENTRY RexxDeregisterFunction(const char *);
void *REXXENTRY RexxAllocateMemory(size_t);

#ifdef __cplusplus
}
#endif

#endif
