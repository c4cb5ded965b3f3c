# Prints the size of a .COM image against its budget; with STRICT it fails
# when the image is over budget.
file(SIZE ${FILE} size)
math(EXPR kib "${size} / 1024")
math(EXPR left "${BUDGET} - ${size}")
if(size GREATER BUDGET)
  if(STRICT)
    message(FATAL_ERROR "${FILE}: ${size} bytes, over the budget of ${BUDGET} bytes")
  endif()
  message(WARNING "${FILE}: ${size} bytes (${kib} KiB), over the budget of ${BUDGET} bytes")
else()
  message(STATUS "${FILE}: ${size} bytes (${kib} KiB), ${left} bytes under the budget of ${BUDGET}")
endif()
