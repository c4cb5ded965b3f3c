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
if(NOT WINESERVER)
  message(FATAL_ERROR "wineserver is not found beside ${WINE}")
endif()

# A prefix made by an earlier run is used as it is: booting it again would
# start another set of wine's services beside the first.
if(NOT EXISTS ${PREFIX}/system.reg)
  execute_process(COMMAND ${WINE} wineboot --init RESULT_VARIABLE booted
    OUTPUT_FILE ${log} ERROR_FILE ${log} TIMEOUT 150)
  if(NOT booted EQUAL 0)
    message(FATAL_ERROR "wineboot failed (${booted}) for ${PREFIX}; see ${log}")
  endif()
  # No display here: wine's null graphics driver, not a search for one.
  execute_process(COMMAND ${WINE} reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f
    OUTPUT_FILE ${log} ERROR_FILE ${log} TIMEOUT 60)
  # The services of the boot itself are ended: under them the console was
  # seen to answer its first key press ten seconds late.
  execute_process(COMMAND ${WINESERVER} -k OUTPUT_FILE ${log} ERROR_FILE ${log} TIMEOUT 30)
  execute_process(COMMAND ${WINESERVER} -w OUTPUT_FILE ${log} ERROR_FILE ${log} TIMEOUT 30)
endif()
execute_process(COMMAND ${WINESERVER} -p60 OUTPUT_FILE ${log} ERROR_FILE ${log} TIMEOUT 10)
