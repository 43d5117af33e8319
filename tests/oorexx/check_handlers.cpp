// Compile check: the package's entry points have ooRexx's handler type.
// The function table holds every entry point as a HostEntry, so one
// conversion checks them all.
#include "rexx/funcload.h"

#include <type_traits>

static_assert(std::is_convertible_v<qav::HostEntry, RexxRoutineHandler*>,
              "an entry point of the function table is not an ooRexx routine handler");

int main() { return 0; }
