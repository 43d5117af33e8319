# Builds for IBM Z, big-endian, run under qemu-s390x.
set(QAV_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
