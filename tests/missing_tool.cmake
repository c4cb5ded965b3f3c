# A suite that cannot run on this machine (a tool or a toolchain is missing)
# stands in the results as one test that says why.  It is reported as
# skipped, except under CI, where it fails: CI counts as set for any
# non-empty value but "false" and "0".
#
# In a CMakeLists.txt:   include(${PROJECT_SOURCE_DIR}/tests/missing_tool.cmake)
#                        panelset_missing_tool_test(NAME REASON LABEL [LABEL ...])
# The test itself runs this file as a script with -DREASON=...

if(CMAKE_SCRIPT_MODE_FILE)
  set(ci "$ENV{CI}")
  if(NOT ci STREQUAL "" AND NOT ci STREQUAL "false" AND NOT ci STREQUAL "0")
    # Worded so that the skip pattern below does not match it.
    message(FATAL_ERROR "required under CI (CI=${ci}), but cannot run: ${REASON}")
  endif()
  message("SKIPPED: ${REASON}")
  return()
endif()

function(panelset_missing_tool_test name reason)
  message(STATUS "${name}: skipped: ${reason}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} "-DREASON=${reason}" -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
  if(NOT ARGN)
    message(FATAL_ERROR "panelset_missing_tool_test(${name}): the test needs a label")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${ARGN}")
endfunction()
