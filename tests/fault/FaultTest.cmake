# SPDX-License-Identifier: MIT
# The program run in-process with failing system calls, through the seam of
# a platform layer, held to that platform's tables.

# A fault test program for <platform>: the shared sweep and cases and run
# helpers, that platform's injector, oracle and cases, and the program
# itself, given after the platform as libraries (the whole program, or the
# platform-free logic) and source files (a platform layer built for this
# machine); LABELS, after them, gives its tests labels. The build's own platform:
#   tavlen_fault_test(fault_test ${TAVLEN_PLATFORM} tavlen_program)
# another platform's layer built for this machine, with the portable part
# (from that platform's tests/<p>/CMakeLists.txt):
#   tavlen_fault_test(fault_test_<p> <p> tavlen_portable ${PROJECT_SOURCE_DIR}/platform/<p>/platform.cpp)
function(tavlen_fault_test name platform)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LABELS")
  set(libraries)
  set(sources)
  foreach(item IN LISTS arg_UNPARSED_ARGUMENTS)
    if(TARGET ${item})
      list(APPEND libraries ${item})
    else()
      list(APPEND sources ${item})
    endif()
  endforeach()
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(port ${PROJECT_SOURCE_DIR}/tests/${platform})
  # The sweep, the run helpers and the shared injector are the same for
  # every platform, and compiled once for all the fault test programs.
  if(NOT TARGET tavlen_fault_sweep)
    add_library(tavlen_fault_sweep OBJECT ${here}/fault_test.cpp ${here}/run.cpp
                                          ${here}/injector.cpp)
    target_link_libraries(tavlen_fault_sweep PRIVATE tavlen_portable tavlen_test_support
                                                     tavlen_warnings GTest::gtest)
  endif()
  add_executable(${name}
                 $<TARGET_OBJECTS:tavlen_fault_sweep>
                 ${port}/injector.cpp ${port}/oracle.cpp ${port}/cases.cpp ${sources})
  target_link_libraries(${name} PRIVATE ${libraries} tavlen_test_support tavlen_warnings
                                        GTest::gtest_main)
  if(arg_LABELS)
    tavlen_discover(${name} PROPERTIES LABELS "${arg_LABELS}")
  else()
    tavlen_discover(${name})
  endif()
endfunction()
