# cmake -DBUILD_DIR=<build folder> -DCASES=<target|header|ok or fail;...>
#       -DLINKS=<library|linked library|ok or fail|what the library links, comma-separated;...>
#       -DSOURCE_DIR=<src/> -P check_layering.cmake
# Builds each case's target, a file that includes one header in the context of one library, and checks
# that it builds when the case says ok and fails on that header when it says fail. A case that fails to
# build for any other reason fails the check too, so a broken build cannot pass for a wrong include.
# Each of LINKS says whether a library must link another (ok) or must not (fail), directly or through
# the libraries it links.
cmake_minimum_required(VERSION 3.25)
set(failures)
foreach(case IN LISTS CASES)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 target)
  list(GET parts 1 header)
  list(GET parts 2 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE result)
  string(REGEX REPLACE "([.+*?^$()\\[\\]])" "\\\\\\1" pattern "${header}")
  if(expected STREQUAL "ok" AND NOT result EQUAL 0)
    list(APPEND failures "${target}: including ${header} should build, but:\n${out}")
  elseif(expected STREQUAL "fail" AND result EQUAL 0)
    list(APPEND failures "${target}: including ${header} should not build, but it did")
  elseif(expected STREQUAL "fail" AND NOT out MATCHES "${pattern}: No such file or directory")
    list(APPEND failures "${target}: including ${header} failed for another reason:\n${out}")
  else()
    message(STATUS "${target}: ${header}: ${expected}")
  endif()
endforeach()

foreach(case IN LISTS LINKS)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 library)
  list(GET parts 1 wanted)
  list(GET parts 2 expected)
  list(GET parts 3 linked)
  string(REPLACE "," ", " shown "${linked}")
  string(REPLACE "," ";" linked "${linked}")
  if(expected STREQUAL "ok" AND NOT wanted IN_LIST linked)
    list(APPEND failures "${library} should link ${wanted}, but links only: ${shown}")
  elseif(expected STREQUAL "fail" AND wanted IN_LIST linked)
    list(APPEND failures "${library} must not link ${wanted}, but it does: ${shown}")
  else()
    message(STATUS "${library}: links ${wanted}: ${expected}")
  endif()
endforeach()

# A path that climbs out of its folder would get past the include folders.
file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(file IN LISTS sources)
  file(STRINGS ${file} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  if(climbing)
    list(APPEND failures "${file}: an include climbs out of its folder: ${climbing}")
  endif()
endforeach()

# Qt's include folder is on every Qt library's path, so <QtWidgets/QWidget> would get past the core's
# include folders: the core and the session name no module of Qt's but Core.
file(GLOB_RECURSE sources ${SOURCE_DIR}/common/*.h ${SOURCE_DIR}/common/*.cpp
                          ${SOURCE_DIR}/session/*.h ${SOURCE_DIR}/session/*.cpp)
foreach(file IN LISTS sources)
  file(STRINGS ${file} other REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]Qt[A-Za-z]+/")
  list(FILTER other EXCLUDE REGEX "[\"<]QtCore/")
  if(other)
    string(JOIN ", " other ${other})
    list(APPEND failures "${file}: Qt Core alone here, but: ${other}")
  endif()
endforeach()

if(failures)
  string(JOIN "\n" text ${failures})
  message(FATAL_ERROR "${text}")
endif()
