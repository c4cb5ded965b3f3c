# How the Linux program is linked, apart from what every Unix shares.
#
# A run lasts a few milliseconds, so loading libstdc++, libm and libgcc_s
# would cost more than the update itself: the program is linked statically
# (glibc allows it; macOS does not, and another Unix decides for itself).
# Its allocator (linux_allocator.cpp) takes the place of glibc's, which
# would set itself up with system calls of its own in every run; it keeps
# glibc's rules for a replacement and belongs to no other C library.
# Each function and datum in a section of its own, and only those reached
# linked in: the program touches fewer pages as it starts, which a run this
# short feels in its wall time.
# Compiled for size: a run executes each piece of its code about once, from
# a cold start, so what it costs is the code it fetches and the pages it
# touches rather than the instructions it executes (the bench's quiet update
# is about 30 microseconds faster at -Os than at -O2, with a fifth more
# instructions).
# The sanitizers need their runtimes linked dynamically and bring an
# allocator of their own, so a sanitized build has none of this.
if(NOT PANELSET_SANITIZE)
  target_link_options(panelset PRIVATE -static -Wl,--gc-sections)
  target_compile_options(panelset_core PRIVATE -Os -ffunction-sections -fdata-sections)
  target_compile_options(panelset_posix PRIVATE -Os -ffunction-sections -fdata-sections)
  target_compile_options(panelset PRIVATE -Os -ffunction-sections -fdata-sections)
  target_sources(panelset PRIVATE linux_allocator.cpp)
endif()
