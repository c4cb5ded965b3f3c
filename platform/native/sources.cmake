# What the two host backends share, compiled into each of them: the Linux
# library (platform/posix) and the Windows cross build (platform/win32).
# A new shared file is one more line here.
set(PANELSET_NATIVE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/charset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_trap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_answers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dosbox_mounts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/failure_words.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kept_failure_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/node_file_area.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watch_method.cpp)
