# cmake -DBUILD_DIR=<build folder> -DCASES=<target|header|ok or fail;...> -DSOURCE_DIR=<src/> -P check_layering.cmake
# Builds each case's target, a file that includes one header in the context of one library, and checks
# that it builds when the case says ok and fails on that header when it says fail. A case that fails to
# build for any other reason fails the check too, so a broken build cannot pass for a wrong include.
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

# A path that climbs out of its folder would get past the include folders.
file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(file IN LISTS sources)
  file(STRINGS ${file} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  if(climbing)
    list(APPEND failures "${file}: an include climbs out of its folder: ${climbing}")
  endif()
endforeach()

if(failures)
  string(JOIN "\n" text ${failures})
  message(FATAL_ERROR "${text}")
endif()
