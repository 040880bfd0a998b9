# Project-wide compile flags and helpers.

set(PHONE_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(PHONE_WERROR)
  list(APPEND PHONE_WARNINGS -Werror)
endif()

if(PHONE_SANITIZER STREQUAL "asan")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(PHONE_SANITIZER STREQUAL "tsan")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT PHONE_SANITIZER STREQUAL "")
  message(FATAL_ERROR "PHONE_SANITIZER must be asan, tsan or empty")
endif()

# phone_library(NAME SOURCES... [LIBS ...] [PUBLIC_INCLUDE dir])
# A shared library of ours: warnings on, public headers in <folder>/include.
# Cross-library symbols that are not linked resolve in the host process.
function(phone_library name)
  cmake_parse_arguments(PL "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${name} SHARED ${PL_SOURCES})
  target_compile_options(${name} PRIVATE ${PHONE_WARNINGS})
  # Programs that link a library without the host's own functions it calls
  # (tests, benchmarks) leave those names to the process as well; the load
  # check (shared/loadcheck) proves that every such name is resolved.
  target_link_options(${name} INTERFACE "LINKER:--allow-shlib-undefined")
  # <name>_api: the library's public headers alone, for libraries that call
  # it without linking it (the host process resolves the names).
  # (A folder that declares its host functions apart, like velmora_api,
  # defines the target itself first.)
  if(NOT TARGET ${name}_api)
    add_library(${name}_api INTERFACE)
    target_link_libraries(${name}_api INTERFACE shared_headers)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
      target_include_directories(${name}_api INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    endif()
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  if(PL_INCLUDES)
    target_include_directories(${name} PUBLIC ${PL_INCLUDES})
  endif()
  if(PL_LIBS)
    target_link_libraries(${name} PUBLIC ${PL_LIBS})
  endif()
  # The deliverables (every library outside platform/, shared/ and the setup
  # program's folder, test doubles aside) are loaded together by the load
  # check (shared/loadcheck).
  string(REGEX MATCH "^${CMAKE_SOURCE_DIR}/(platform|shared|setupwizard)(/|$)" _outside
         "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT _outside AND NOT name MATCHES "_double$")
    set_property(GLOBAL APPEND PROPERTY PHONE_DELIVERABLES ${name})
  endif()
endfunction()

# phone_test(NAME SOURCES... [LIBS ...])
# A GoogleTest program under CTest. Every test runs with a fresh temporary
# root (see platform/testkit), never against the machine's own files.
function(phone_test name)
  if(NOT PHONE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(PT "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${PT_SOURCES})
  target_compile_options(${name} PRIVATE ${PHONE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${PT_LIBS} testkit_main GTest::gtest GTest::gmock)
  # The test files this call lists (phone_check_tests_listed looks here).
  foreach(s ${PT_SOURCES})
    get_filename_component(_abs ${s} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY PHONE_LISTED_TEST_SOURCES ${_abs})
  endforeach()
  if(NOT PT_TIMEOUT)
    set(PT_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${PT_TIMEOUT})
endfunction()

# phone_check_tests_listed(PREFIX DIR)
# Every DIR/*_test.cpp must be in a phone_test call (usually the target
# PREFIX_<file name>) that names the libraries it needs; a file nobody listed
# is reported, so a new test cannot silently stay out of the suite.
function(phone_check_tests_listed prefix dir)
  if(NOT PHONE_BUILD_TESTS)
    return()
  endif()
  get_property(_listed GLOBAL PROPERTY PHONE_LISTED_TEST_SOURCES)
  file(GLOB _tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  foreach(t ${_tests})
    get_filename_component(n ${t} NAME_WE)
    if(NOT TARGET ${prefix}_${n} AND NOT t IN_LIST _listed)
      message(WARNING "${t}: not listed with its libraries in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
endfunction()
