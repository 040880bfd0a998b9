# Included by the project's CMakeLists.txt: each fuzz target's harness runs
# in the GoogleTest suite over its seed corpus and its regression inputs
# (fuzz/corpus/<name>, fuzz/regressions/<name>), built with the ordinary
# compiler, so the inputs that once found a fault stay test cases.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
foreach(name ${PHONE_FUZZ_TARGETS})
  phone_fuzz_parts(${name} extra libs)
  phone_test(fuzz_regress_${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/regress_main.cpp
             ${CMAKE_CURRENT_LIST_DIR}/fuzz_${name}.cpp ${extra} LIBS ${libs} TIMEOUT 300)
  if(TARGET fuzz_regress_${name})
    phone_fuzz_includes(fuzz_regress_${name} ${name})
    target_compile_definitions(fuzz_regress_${name} PRIVATE
      FUZZ_NAME="${name}" FUZZ_DIR="${CMAKE_CURRENT_LIST_DIR}")
  endif()
endforeach()
