# Fails if a unit compiled whole for an instruction set (its flags set in
# CMake) defines code the linker could share with other units: a weak
# function there, an out-of-line copy of an inline one, might be the copy
# the linker keeps for every caller, and run on a CPU without that set.
# OBJECTS: the engine's object files; the flagged ones are picked by name.
if(NOT OBJDUMP)
  set(OBJDUMP objdump)
endif()
set(checked 0)
foreach(obj IN LISTS OBJECTS)
  if(NOT obj MATCHES "${FLAGGED}")
    continue()
  endif()
  execute_process(COMMAND ${OBJDUMP} -t -C ${obj} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${obj}")
  endif()
  # Weak functions (flag w, type F); weak constants are no code.
  string(REGEX MATCHALL "[^\n]* w +F [^\n]*" weak "${out}")
  if(weak)
    message(FATAL_ERROR "${obj} defines weak code:\n${weak}")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no unit matched ${FLAGGED}")
endif()
message(STATUS "${checked} flagged units, no weak code")
