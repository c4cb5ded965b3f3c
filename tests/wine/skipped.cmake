# Says plainly that the wine tests did not run; under CI that is a failure.
if("$ENV{CI}" STREQUAL "true")
  message(FATAL_ERROR "tests/wine cannot run: ${REASON}")
endif()
message(STATUS "SKIPPED: tests/wine: ${REASON}")
