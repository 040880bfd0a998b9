# Included by the project's CMakeLists.txt when PHONE_FUZZ is on (the tree
# fuzz/CMakeLists.txt builds with clang and the fuzzer's coverage): each
# target of targets.cmake becomes the libFuzzer program fuzz_<name>, and
# fuzz_targets builds them all.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz targets need clang (configure fuzz/ as its own tree)")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
add_custom_target(fuzz_targets)
foreach(name ${PHONE_FUZZ_TARGETS})
  phone_fuzz_parts(${name} extra libs)
  add_executable(fuzz_${name} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${name}.cpp ${extra})
  phone_fuzz_includes(fuzz_${name} ${name})
  target_link_libraries(fuzz_${name} PRIVATE ${libs})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  add_dependencies(fuzz_targets fuzz_${name})
endforeach()

# Harness files that no entry of targets.cmake names are reported, not built.
file(GLOB _fuzz_files RELATIVE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/fuzz_*.cpp)
foreach(h ${_fuzz_files})
  string(REGEX REPLACE "^fuzz_(.*)\\.cpp$" "\\1" n ${h})
  if(NOT n IN_LIST PHONE_FUZZ_TARGETS)
    message(STATUS "fuzz/${h} is not listed in fuzz/targets.cmake and is not built")
  endif()
endforeach()
