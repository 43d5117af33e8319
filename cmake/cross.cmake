# Shared by the foreign-architecture toolchain files: they set QAV_ARCH.
# The Debian cross compiler brings its own C library and C++ headers;
# OpenSSL, GoogleTest and Regina come from the sysroot that
# scripts/deps-cross.sh unpacks, and the tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${QAV_ARCH})
set(QAV_TRIPLET ${QAV_ARCH}-linux-gnu)
set(CMAKE_C_COMPILER ${QAV_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QAV_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QAV_TRIPLET})
if(NOT QAV_SYSROOT)
  get_filename_component(QAV_SYSROOT ${CMAKE_CURRENT_LIST_DIR}/../build-cross-${QAV_ARCH}/sysroot ABSOLUTE)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QAV_SYSROOT)
# The cross compiler also searches the host's /usr/include: the sysroot's
# headers, the architecture's own openssl/configuration.h among them, go first.
set(CMAKE_CXX_FLAGS_INIT "-isystem ${QAV_SYSROOT}/usr/include/${QAV_TRIPLET} -isystem ${QAV_SYSROOT}/usr/include")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${QAV_SYSROOT}/lib/${QAV_TRIPLET}:${QAV_SYSROOT}/usr/lib/${QAV_TRIPLET}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")
set(CMAKE_FIND_ROOT_PATH ${QAV_SYSROOT} /usr/${QAV_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${QAV_ARCH}-static;-L;${QAV_SYSROOT})
