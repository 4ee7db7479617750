# cmake -DPROGRAMS="a|b" -P NoTestDrivers.cmake: fails when a program holds a
# symbol of the test drivers (win32::test, mfc::test), which only tests link.
string(REPLACE "|" ";" programs "${PROGRAMS}")
foreach(program ${programs})
  execute_process(COMMAND nm -C --defined-only "${program}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm cannot read ${program}")
  endif()
  string(REGEX MATCH "[^\n]*(win32|mfc)::test::[^\n]*" found "${symbols}")
  if(found)
    message(FATAL_ERROR "${program} holds a test driver: ${found}")
  endif()
endforeach()
