# The optional packages: without any of them the Linux program and its own
# tests still build.  Each one that is missing is named once, with what it
# leaves out, at the end of the configure run.  A program can be hidden on
# purpose by pointing its variable at a path that does not exist, e.g.
#   cmake -S . -B build -DPANELSET_DOSBOX=/nonexistent

# Records PACKAGE as missing; LEAVES_OUT says what the build goes without.
function(panelset_optional_missing package leaves_out)
  set_property(GLOBAL APPEND PROPERTY PANELSET_MISSING_PACKAGES "${package}: ${leaves_out}")
endfunction()

# find_program for an optional tool.  VAR ends up empty when the tool is
# missing (or hidden), and the package is recorded as missing.
function(panelset_find_optional var package leaves_out)
  find_program(${var} NAMES ${ARGN})
  if(NOT ${var} OR NOT EXISTS "${${var}}")
    panelset_optional_missing("${package}" "${leaves_out}")
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()

# Prints the missing packages.  NOTICE goes to standard error, so that a
# script that keeps configure's own chatter quiet still shows it.
function(panelset_report_missing)
  get_property(missing GLOBAL PROPERTY PANELSET_MISSING_PACKAGES)
  if(NOT missing)
    return()
  endif()
  set(text "Optional packages missing; the build goes on without what each leaves out:")
  foreach(line IN LISTS missing)
    string(APPEND text "\n  ${line}")
  endforeach()
  message(NOTICE "${text}")
endfunction()

# A cross build runs no tests, so it looks for none of their tools.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

# The tools that only tests use; the cross compilers and the 32-bit headers
# are looked for where they are used (platform/msdos, platform/win32).
panelset_find_optional(PANELSET_DOSBOX dosbox
  "the DOSBox tests of PANELSET.COM are skipped" dosbox)
panelset_find_optional(PANELSET_WINE wine
  "the wine tests of panelset.exe are skipped" wine)
if(PANELSET_WINE)
  # panelset.exe is a 32-bit program: wine runs it only with its 32-bit
  # loader, which Debian's wine32 (architecture i386) brings.
  find_program(PANELSET_WINE32_LOADER NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
  if(NOT PANELSET_WINE32_LOADER OR NOT EXISTS "${PANELSET_WINE32_LOADER}")
    panelset_optional_missing("wine32 (dpkg --add-architecture i386)"
      "wine cannot run the 32-bit panelset.exe, its tests are skipped")
    set(PANELSET_WINE "")
  endif()
endif()
panelset_find_optional(PANELSET_STRACE strace
  "the black-box test of what panelset reads and writes is skipped" strace)
panelset_find_optional(PANELSET_JQ jq
  "the JSON node list is not read back with jq, the who's-online example is not run" jq)
panelset_find_optional(PANELSET_PYTHON python3
  "the JSON node list is not read back with Python, the example page is not parsed" python3)
panelset_find_optional(PANELSET_TMUX tmux
  "the wine tests of panelset.exe on a console are skipped" tmux)
panelset_find_optional(PANELSET_CLANG_FORMAT clang-format
  "the check that the sources keep their layout is skipped" clang-format-14 clang-format)
panelset_find_optional(PANELSET_CLANG clang
  "tests/fuzz/run.sh cannot build the fuzz targets" clang++ clang++-14)
if(PANELSET_CLANG)
  # libFuzzer comes with clang's run-time libraries, a package of its own.
  execute_process(COMMAND ${PANELSET_CLANG} --print-runtime-dir
    OUTPUT_VARIABLE clang_runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  find_file(PANELSET_CLANG_FUZZER NAMES libclang_rt.fuzzer-${CMAKE_HOST_SYSTEM_PROCESSOR}.a
    PATHS ${clang_runtime_dir} NO_DEFAULT_PATH)
  if(NOT PANELSET_CLANG_FUZZER OR NOT EXISTS "${PANELSET_CLANG_FUZZER}")
    panelset_optional_missing(libclang-rt-14-dev
      "tests/fuzz/run.sh cannot link the fuzz targets")
  endif()
endif()
