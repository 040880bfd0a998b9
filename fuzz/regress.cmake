# Included by the project's CMakeLists.txt: each fuzz target's harness runs
# in the GoogleTest suite over its seed corpus and its regression inputs
# (fuzz/corpus/<name>, fuzz/regressions/<name>), built with the ordinary
# compiler, so the inputs that once found a fault stay test cases.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
foreach(name ${PHONE_FUZZ_TARGETS})
  set(extra)
  foreach(s ${FUZZ_${name}_SOURCES})
    list(APPEND extra ${CMAKE_SOURCE_DIR}/${s})
  endforeach()
  # The host program's functions are the recording stand-in's (velmora).
  set(libs)
  foreach(l ${FUZZ_${name}_LIBS} velmora)
    if(TARGET ${l})
      list(APPEND libs ${l})
    endif()
  endforeach()
  phone_test(fuzz_regress_${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/regress_main.cpp
             ${CMAKE_CURRENT_LIST_DIR}/fuzz_${name}.cpp ${extra} LIBS ${libs} TIMEOUT 300)
  if(TARGET fuzz_regress_${name})
    target_include_directories(fuzz_regress_${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    foreach(i ${FUZZ_${name}_INCLUDES})
      target_include_directories(fuzz_regress_${name} PRIVATE ${CMAKE_SOURCE_DIR}/${i})
    endforeach()
    target_compile_definitions(fuzz_regress_${name} PRIVATE
      FUZZ_NAME="${name}" FUZZ_DIR="${CMAKE_CURRENT_LIST_DIR}")
  endif()
endforeach()
