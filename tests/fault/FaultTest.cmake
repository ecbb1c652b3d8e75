# SPDX-License-Identifier: MIT
# The program run with failing system calls, through the seam of a platform
# layer, held to that platform's tables.

# A fault test program for <platform>: the shared sweep and cases and run
# helpers, that platform's injector, oracle and cases (tests/<platform>/),
# and what its run needs:
#   tavlen_fault_test(<name> <platform> [SOURCES <file>...] [LINK <library>...]
#                     [TEST_PREFIX <prefix>] [LABELS <label>...]
#                     [PROPERTIES <property> <value>...])
# SOURCES and LINK: the run's own sources and libraries; TEST_PREFIX: a
# prefix that keeps the tests' names apart from the build's own sweep;
# LABELS and PROPERTIES: the tests' labels and other properties. The
# build's own platform runs the program in-process (in_process.cpp):
#   tavlen_fault_test(fault_test ${TAVLEN_PLATFORM} LINK tavlen_program
#                     SOURCES fault/in_process.cpp)
# another platform runs it its own way (its RunProgramUnder), from its
# tests/<p>/CMakeLists.txt (DOS: tavlen.com on an emulated PC).
function(tavlen_fault_test name platform)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "TEST_PREFIX" "SOURCES;LINK;LABELS;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tavlen_fault_test: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(port ${PROJECT_SOURCE_DIR}/tests/${platform})
  # The sweep, the run helpers and the shared injector are the same for
  # every platform, and compiled once for all the fault test programs.
  if(NOT TARGET tavlen_fault_sweep)
    add_library(tavlen_fault_sweep OBJECT ${here}/fault_test.cpp ${here}/run.cpp
                                          ${here}/injector.cpp)
    target_link_libraries(tavlen_fault_sweep PRIVATE tavlen_portable tavlen_test_support
                                                     tavlen_warnings GTest::gtest)
    tavlen_test_unity(tavlen_fault_sweep)
  endif()
  add_executable(${name}
                 $<TARGET_OBJECTS:tavlen_fault_sweep>
                 ${port}/injector.cpp ${port}/oracle.cpp ${port}/cases.cpp ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINK} tavlen_test_support tavlen_warnings
                                        GTest::gtest_main)
  set_target_properties(${name} PROPERTIES TAVLEN_PORT ${platform})
  tavlen_test_unity(${name})
  set(discover)
  if(arg_TEST_PREFIX)
    list(APPEND discover TEST_PREFIX ${arg_TEST_PREFIX})
  endif()
  if(arg_LABELS)
    list(APPEND discover PROPERTIES LABELS "${arg_LABELS}")
  endif()
  if(arg_PROPERTIES)
    list(APPEND discover PROPERTIES ${arg_PROPERTIES})
  endif()
  tavlen_discover(${name} ${discover})
endfunction()
