# Cross-builds QAVFUNC.DLL for Regina on Windows x86-64 with mingw-w64.
# The -posix compilers carry the winpthreads threading model that
# std::thread and the read-ahead thread need. Everything the mingw runtime
# offers is linked in statically: the DLL and the test programs need no
# libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QAV_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QAV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QAV_MINGW}-g++-posix)
set(CMAKE_OBJDUMP ${QAV_MINGW}-objdump)
set(CMAKE_FIND_ROOT_PATH /usr/${QAV_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
# Test programs run under wine, in a prefix of the build's own.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all wine)
