# The package's functions, read from rexx/functions.txt, the one list of
# them: the C++ header the function table is built from, a C header of
# the names for the Windows host test, and for the checks and tests
#   QAV_REXX_NAMES   every REXX name, in the table's order
#   QAV_ENTRY_NAMES  every entry point, once each
#   QAV_FUNCTION_PAIRS  name:entry for each row, in order
# The headers land in QAV_GENERATED_DIR.
set(qav_functions_list ${CMAKE_CURRENT_SOURCE_DIR}/rexx/functions.txt)
set(QAV_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qav_functions_list})

file(STRINGS ${qav_functions_list} qav_lines ENCODING UTF-8)
set(QAV_REXX_NAMES)
set(QAV_ENTRY_NAMES)
set(QAV_FUNCTION_PAIRS)
set(qav_rows "")
set(qav_c_rows "")
set(qav_entries "")
set(qav_n 0)
foreach(line IN LISTS qav_lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]+([a-z_]+)[ \t]+([A-Za-z0-9-]+)[ \t]+(refuses|-)[ \t]+(.+)$")
    message(FATAL_ERROR "rexx/functions.txt: not a row of name, entry, role, algorithm, empty and what: ${line}")
  endif()
  set(name ${CMAKE_MATCH_1})
  set(entry ${CMAKE_MATCH_2})
  set(role ${CMAKE_MATCH_3})
  set(algorithm "\"${CMAKE_MATCH_4}\"")
  if(CMAKE_MATCH_4 STREQUAL "-")
    set(algorithm nullptr)
  endif()
  set(refuses false)
  if(CMAKE_MATCH_5 STREQUAL "refuses")
    set(refuses true)
  endif()
  string(STRIP "${CMAKE_MATCH_6}" what)
  string(REPLACE "\\" "\\\\" what "${what}")
  string(REPLACE "\"" "\\\"" what "${what}")
  if(name IN_LIST QAV_REXX_NAMES)
    message(FATAL_ERROR "rexx/functions.txt: ${name} twice")
  endif()
  list(APPEND QAV_REXX_NAMES ${name})
  list(APPEND QAV_FUNCTION_PAIRS ${name}:${entry})
  if(NOT entry IN_LIST QAV_ENTRY_NAMES)
    list(APPEND QAV_ENTRY_NAMES ${entry})
    string(APPEND qav_entries "QAV_ENTRY(${entry});\n")
  endif()
  string(APPEND qav_rows "    {\"${name}\", \"${entry}\", ${entry}, Role::${role}, ${algorithm}, ${refuses}, \"${what}\"},\n")
  string(APPEND qav_c_rows "    {\"${name}\", \"${entry}\"},\n")
  math(EXPR qav_n "${qav_n} + 1")
endforeach()

# Written where they differ only, so a new configure rebuilds nothing.
file(WRITE ${QAV_GENERATED_DIR}/qavfunctions.h.new
"// Made by CMake (cmake/functions.cmake) from rexx/functions.txt, for
// rexx/funcload.h, which defines FunctionRow and includes QAV_ENTRY.
#pragma once

${qav_entries}
namespace qav {

inline constexpr FunctionRow FUNCTIONS[] = {
${qav_rows}};

}  // namespace qav
")
configure_file(${QAV_GENERATED_DIR}/qavfunctions.h.new ${QAV_GENERATED_DIR}/qavfunctions.h COPYONLY)
file(WRITE ${QAV_GENERATED_DIR}/qav_functions.h.new
"/* Made by CMake (cmake/functions.cmake) from rexx/functions.txt: each
   function's REXX name and entry point, in the table's order. */
static const char *const qav_functions[${qav_n}][2] = {
${qav_c_rows}};
")
configure_file(${QAV_GENERATED_DIR}/qav_functions.h.new ${QAV_GENERATED_DIR}/qav_functions.h COPYONLY)
