# quavix_folder_library(<folder> [LIBS <targets...>])
# One static library, quavix_<folder>, of the sources of src/<folder>, linking only the libraries of the
# folders below it (LIBS). Its public include folder is a folder of its own in the build tree that holds
# one link, named <folder>, to src/<folder>: `#include "<folder>/x.h"` resolves for this library and for
# what links it, and for nothing else. src/ itself is on no include path, so a file that includes a
# folder that its library does not link fails to build (tests/layering checks it).
function(quavix_folder_library folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(target quavix_${folder})
  add_library(${target} STATIC)
  quavix_expose(${target} ${PROJECT_SOURCE_DIR}/src/${folder} ${folder})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# quavix_expose(<target> <path> <name>): puts a link <name> to <path> in <target>'s own public include
# folder in the build tree.
function(quavix_expose target path name)
  set(dir ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${dir})
  if(NOT IS_SYMLINK ${dir}/${name})
    file(CREATE_LINK ${path} ${dir}/${name} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${dir})
  else()
    target_include_directories(${target} PUBLIC ${dir})
  endif()
endfunction()
