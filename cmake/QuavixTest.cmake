# quavix_add_test(<name> SOURCES <files...> [LIBS <targets...>] [ENVIRONMENT <k=v...>] [LABELS <labels...>]
#                 [TIMEOUT <s>] [MEDIA])
# One test executable per test file, run headless with Qt's offscreen platform. Every test carries a
# label: "engine" for the media libraries under tests/engines, "unit" elsewhere, unless LABELS names
# others ("gui" for tests that drive the whole window, "audio" for tests that need a sound server), so
# that `ctest -L unit` runs the quick ones. MEDIA: the test reads the shared media (tests/media), found
# through QUAVIX_TEST_MEDIA. A test links the engines' testing builds (QUAVIX_TEST_ENGINES), which carry
# the hooks that the shipped libraries leave out.
function(quavix_add_test name)
  cmake_parse_arguments(ARG "MEDIA" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES QUAVIX_TEST_ENGINES ON)
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_compile_definitions(${name} PRIVATE QUAVIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_LABELS)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    if(folder STREQUAL "engines")
      set(ARG_LABELS engine)
    else()
      set(ARG_LABELS unit)
    endif()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(ARG_MEDIA)
    list(APPEND ARG_ENVIRONMENT QUAVIX_TEST_MEDIA=${QUAVIX_TEST_MEDIA_DIR})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED test_media)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}")
endfunction()
