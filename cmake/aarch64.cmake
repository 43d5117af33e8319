# Builds for 64-bit ARM (ARMv8-A), run under qemu-aarch64.
set(QAV_ARCH aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
