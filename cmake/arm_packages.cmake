# The Linux program for ARM machines such as the Raspberry Pi: for each
# architecture whose Debian cross compiler is installed, a cross build of
# this source tree in build/<architecture>/ (cmake/toolchain-arm.cmake),
# made with the ordinary build.  `cpack -G DEB` in that folder makes its
# package, panelset_<version>_<architecture>.deb; tools/deb-check.sh does.
# The tests run the ARM programs here under qemu-user-static.
include(ExternalProject)

panelset_find_optional(PANELSET_QEMU_AARCH64 qemu-user-static
  "the ARM programs are built but their tests under qemu are skipped" qemu-aarch64-static)
if(PANELSET_QEMU_AARCH64)
  get_filename_component(qemu_dir ${PANELSET_QEMU_AARCH64} DIRECTORY)
  find_program(PANELSET_QEMU_ARM NAMES qemu-arm-static HINTS ${qemu_dir})
endif()
if(NOT PANELSET_QEMU_AARCH64 OR NOT PANELSET_QEMU_ARM)
  set(PANELSET_QEMU_ARM "")
endif()

# architecture | Debian's cross compiler package | its g++ | its qemu
set(PANELSET_ARM_BUILDS
  "arm64|g++-aarch64-linux-gnu|aarch64-linux-gnu-g++|${PANELSET_QEMU_AARCH64}"
  "armhf|g++-arm-linux-gnueabihf|arm-linux-gnueabihf-g++|${PANELSET_QEMU_ARM}")
set(PANELSET_ARM_PROGRAMS "")
foreach(entry IN LISTS PANELSET_ARM_BUILDS)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 arch)
  list(GET fields 1 package)
  list(GET fields 2 compiler)
  list(LENGTH fields count)
  set(qemu "")
  if(count GREATER 3)
    list(GET fields 3 qemu)
  endif()
  string(TOUPPER ${arch} upper)
  panelset_find_optional(PANELSET_${upper}_CXX ${package}
    "the ${arch} program and package are not built, their tests are skipped" ${compiler})
  if(NOT PANELSET_${upper}_CXX)
    list(APPEND PANELSET_ARM_PROGRAMS "${arch}|${package}||")
    continue()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/${arch})
  ExternalProject_Add(panelset_${arch}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${dir}
    PREFIX ${CMAKE_BINARY_DIR}/${arch}-steps
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchain-arm.cmake
      -DPANELSET_DEBIAN_ARCHITECTURE=${arch}
      -DPANELSET_CROSS_CXX=${PANELSET_${upper}_CXX}
      -DCMAKE_BUILD_TYPE=RelWithDebInfo
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${dir} --target panelset panelset_sample_host panelset_docs
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${dir}/panelset ${dir}/panelset-sample-host
    LOG_CONFIGURE ON
    LOG_OUTPUT_ON_FAILURE ON)
  list(APPEND PANELSET_ARM_PROGRAMS "${arch}|${package}|${dir}|${qemu}")
endforeach()
# For the tests: architecture | cross compiler package | build folder ("" when
# the compiler is missing) | its emulator ("" when qemu is missing)
set(PANELSET_ARM_PROGRAMS "${PANELSET_ARM_PROGRAMS}" CACHE INTERNAL "")
