# Cross build of the Linux program for an ARM machine (a Raspberry Pi, for
# instance) with Debian's cross compiler, for the ARM packages: configure
# with -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm.cmake
#   -DPANELSET_DEBIAN_ARCHITECTURE=arm64 (or armhf)
#   -DPANELSET_CROSS_CXX=/usr/bin/aarch64-linux-gnu-g++ (or arm-linux-gnueabihf-g++)
# Such a build makes panelset, panelset-sample-host and the package's other
# files, and no tests (they run on this machine, the programs under qemu).
set(CMAKE_SYSTEM_NAME Linux)
if(PANELSET_DEBIAN_ARCHITECTURE STREQUAL "arm64")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
elseif(PANELSET_DEBIAN_ARCHITECTURE STREQUAL "armhf")
  set(CMAKE_SYSTEM_PROCESSOR armv7l)
else()
  message(FATAL_ERROR "PANELSET_DEBIAN_ARCHITECTURE must be arm64 or armhf, not '${PANELSET_DEBIAN_ARCHITECTURE}'")
endif()
# try_compile runs in a project of its own, which sees the cache only
# through this list.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PANELSET_DEBIAN_ARCHITECTURE PANELSET_CROSS_CXX)

string(REGEX REPLACE "g\\+\\+$" "gcc" cross_cc "${PANELSET_CROSS_CXX}")
set(CMAKE_CXX_COMPILER ${PANELSET_CROSS_CXX})
set(CMAKE_C_COMPILER ${cross_cc})

# 64-bit file offsets, inode numbers, directory positions and times on
# 32-bit armhf as on every 64-bit machine: without them readdir and stat
# fail with EOVERFLOW on a file system that hands out 64-bit values (ext4's
# directory hashes, large inode numbers), and a name that is there is not
# found.  On arm64 they change nothing.
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
