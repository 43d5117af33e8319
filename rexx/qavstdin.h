// Whether the program's standard input is there to read.
#pragma once

namespace qav {

// True when descriptor 0 is not the program's standard input: ooRexx,
// started with descriptor 0 closed, opens its image (rexx.img) onto it
// and leaves it there, read to its end, so that a read of standard input
// would see an empty file. Regina leaves it closed until the program opens
// a stream, which then takes it; that is seen only if descriptor 0 was
// still closed when the library was loaded.
bool stdin_taken_by_interpreter() noexcept;

}  // namespace qav
