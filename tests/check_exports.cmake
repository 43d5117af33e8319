# Fails unless the library's dynamic symbol table defines exactly the
# package's entry points.
set(expected QAVLoadFuncs QAVDropFuncs QAV_MD5 QAV_MD4 QAV_SHA
  QAVFileDigest QAVDigestInit QAVDigestUpdate QAVDigestFinal QAV_SHA256 QAV_SHA512)
# The toolchain's nm: the host's may not read another architecture's ELF.
if(NOT NM)
  set(NM nm)
endif()
execute_process(COMMAND ${NM} -D --defined-only ${LIB}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIB}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(found)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" sym "${line}")
  list(APPEND found ${sym})
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported: ${found}\nexpected: ${expected}")
endif()
message(STATUS "exports: ${found}")
