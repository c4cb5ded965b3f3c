# Makes the wine prefix the tests share and starts a wine server that stays
# a minute after its last program, so that each test does not start one.
# Output goes to a file: the services that wine leaves running would hold a
# pipe open, and the wait for its end with them.
get_filename_component(wine_dir ${WINE} DIRECTORY)
get_filename_component(log_dir ${PREFIX} DIRECTORY)
set(log ${log_dir}/prefix.log)
set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
set(ENV{LANG} C.UTF-8)
find_program(WINESERVER NAMES wineserver HINTS ${wine_dir} /usr/lib/wine)
if(WINESERVER)
  execute_process(COMMAND ${WINESERVER} -p60 OUTPUT_FILE ${log} ERROR_FILE ${log} TIMEOUT 10)
endif()
# A prefix made by an earlier run is used as it is: booting it again would
# start another set of wine's services beside the first.
if(NOT EXISTS ${PREFIX}/system.reg)
  execute_process(COMMAND ${WINE} wineboot --init RESULT_VARIABLE booted
    OUTPUT_FILE ${log} ERROR_FILE ${log} TIMEOUT 150)
  if(NOT booted EQUAL 0)
    message(FATAL_ERROR "wineboot failed (${booted}) for ${PREFIX}; see ${log}")
  endif()
endif()
