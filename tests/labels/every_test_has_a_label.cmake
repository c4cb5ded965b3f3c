# Lists every test of the build in BUILD_DIR that has no LABELS property and
# fails when there is one.  With MAKE_UNLABELLED_SUITE it first writes a
# small suite there, one labelled test and one without, to check the check.

if(MAKE_UNLABELLED_SUITE)
  file(MAKE_DIRECTORY ${BUILD_DIR})
  file(WRITE ${BUILD_DIR}/CTestTestfile.cmake
    "add_test(labelled_one true)\n"
    "set_tests_properties(labelled_one PROPERTIES LABELS some)\n"
    "add_test(unlabelled_one true)\n")
endif()

execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} --show-only=json-v1
  OUTPUT_VARIABLE listing RESULT_VARIABLE listed ERROR_VARIABLE complaint)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "ctest could not list the tests of ${BUILD_DIR}: ${complaint}")
endif()

string(JSON tests GET "${listing}" tests)
string(JSON count LENGTH "${tests}")
if(count EQUAL 0)
  message(FATAL_ERROR "ctest lists no tests in ${BUILD_DIR}")
endif()
set(unlabelled "")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON test GET "${tests}" ${index})
  string(JSON name GET "${test}" name)
  string(JSON properties ERROR_VARIABLE none GET "${test}" properties)
  set(labelled OFF)
  if(NOT none)
    string(JSON property_count LENGTH "${properties}")
    if(property_count GREATER 0)
      math(EXPR last_property "${property_count} - 1")
      foreach(at RANGE ${last_property})
        string(JSON property_name GET "${properties}" ${at} name)
        if(property_name STREQUAL "LABELS")
          set(labelled ON)
        endif()
      endforeach()
    endif()
  endif()
  if(NOT labelled)
    list(APPEND unlabelled ${name})
  endif()
endforeach()

list(LENGTH unlabelled missing)
if(missing EQUAL 1)
  message(FATAL_ERROR "1 test has no label: ${unlabelled}")
elseif(missing GREATER 1)
  string(REPLACE ";" ", " names "${unlabelled}")
  message(FATAL_ERROR "${missing} tests have no label: ${names}")
endif()
message("all ${count} tests have a label")
