# Compiling for another machine with a compiler that CMake does not drive
# (the host compiler builds everything else): one custom command per source.
#
#   panelset_cross_compile(OUT_VAR TOOLCHAIN source...)
#
# TOOLCHAIN names the compiler and its flags through three variables:
#   PANELSET_<TOOLCHAIN>_CXX        the compiler driver
#   PANELSET_<TOOLCHAIN>_FLAGS      its flags for C++ sources
#   PANELSET_<TOOLCHAIN>_ASM_FLAGS  its flags for assembly (.S) sources
# The objects go to <toolchain>-objects/ in the calling directory's build
# folder, each with a dependency file, and their paths to OUT_VAR.
function(panelset_cross_compile out_var toolchain)
  set(cxx ${PANELSET_${toolchain}_CXX})
  if(NOT cxx)
    message(FATAL_ERROR "panelset_cross_compile: PANELSET_${toolchain}_CXX is not set")
  endif()
  string(TOLOWER ${toolchain} folder)
  set(objects)
  foreach(source ${ARGN})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    set(object ${CMAKE_CURRENT_BINARY_DIR}/${folder}-objects/${relative}.o)
    get_filename_component(object_dir ${object} DIRECTORY)
    if(source MATCHES "\\.S$")
      set(flags ${PANELSET_${toolchain}_ASM_FLAGS})
    else()
      set(flags ${PANELSET_${toolchain}_FLAGS})
    endif()
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
      COMMAND ${cxx} ${flags} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "${toolchain}: compiling ${relative}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(${out_var} ${objects} PARENT_SCOPE)
endfunction()
