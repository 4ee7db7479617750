# Helpers shared by every folder's CMakeLists.

set(SARN_RESOURCE_DIR ${CMAKE_SOURCE_DIR}/resources)

# sarn_library(NAME [SOURCES...]): one library per folder; without sources the
# folder's src/*.cpp are taken. Public headers live in the folder's include/.
function(sarn_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# sarn_tests(NAME [THREADS filter] DEPS...): the folder's tests/*.cpp as one
# GoogleTest program, each test registered with ctest. The tests matching the
# GoogleTest filter of THREADS run real threads across the filters and carry
# the label "threads", which the tsan build runs.
function(sarn_tests name)
  if(NOT SARN_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "THREADS" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} sarn_uitest sarn_testsupport GTest::gmock GTest::gtest)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    SARN_FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures")
  if(ARG_THREADS)
    # ThreadSanitizer runs the threaded tests several times slower.
    set(threads_timeout 300)
    if(SARN_TSAN)
      set(threads_timeout 600)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_THREADS}"
      PROPERTIES TIMEOUT ${threads_timeout} LABELS threads)
    if(NOT ARG_THREADS STREQUAL "*")
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_THREADS}"
        PROPERTIES TIMEOUT 300)
    endif()
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# sarn_filter_server(MODULE CORE core TESTS tests [DEPS...] [TEST_DEPS...]
# [LOADS other modules...]): a stream filter's server. The folder's src/*.cpp
# but server.cpp make the static library CORE (its tests use the classes
# directly); src/server.cpp over it makes the module MODULE with its exports.
# The tests program finds MODULE and each of LOADS at SARN_<NAME>_MODULE.
function(sarn_filter_server module)
  cmake_parse_arguments(ARG "" "CORE;TESTS;THREADS" "DEPS;TEST_DEPS;LOADS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/server\\.cpp$")
  sarn_library(${ARG_CORE} SOURCES ${sources} DEPS ${ARG_DEPS})
  target_compile_options(${ARG_CORE} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)

  add_library(${module} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/src/server.cpp)
  target_link_libraries(${module} PRIVATE ${ARG_CORE})
  target_compile_options(${module} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)

  if(ARG_THREADS)
    sarn_tests(${ARG_TESTS} THREADS "${ARG_THREADS}" DEPS ${ARG_CORE} ${ARG_TEST_DEPS})
  else()
    sarn_tests(${ARG_TESTS} DEPS ${ARG_CORE} ${ARG_TEST_DEPS})
  endif()
  if(TARGET ${ARG_TESTS})
    set_target_properties(${ARG_TESTS} PROPERTIES ENABLE_EXPORTS ON)
    foreach(loaded ${module} ${ARG_LOADS})
      string(TOUPPER ${loaded} upper)
      add_dependencies(${ARG_TESTS} ${loaded})
      target_compile_definitions(${ARG_TESTS} PRIVATE SARN_${upper}_MODULE="$<TARGET_FILE:${loaded}>")
    endforeach()
  endif()
endfunction()

# sarn_hosts_stream_filters(TARGET): a program whose receiver graphs load the
# kxts and kxRcv servers; the servers take the layer's services from it.
function(sarn_hosts_stream_filters target)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    add_dependencies(${target} kxts kxRcv)
  endif()
endfunction()
