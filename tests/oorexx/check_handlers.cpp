// Compile check: the package's entry points have ooRexx's handler type.
#include "digest/qaventry.h"
#include "rexx/funcload.h"

// Every entry point converts to the host's handler type.
static RexxRoutineHandler* const handlers[] = {QAVLoadFuncs,  QAVDropFuncs,  QAV_MD5,        QAV_MD4,
                                               QAV_SHA,       QAV_SHA256,    QAV_SHA512,     QAVFileDigest,
                                               QAVDigestInit, QAVDigestUpdate, QAVDigestFinal};
int main() { return handlers[0] == nullptr; }
