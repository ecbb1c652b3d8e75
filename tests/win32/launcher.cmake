# SPDX-License-Identifier: MIT
# How the tests of a Windows build run the program: under Wine when the
# build is a cross build, where the launcher's CreateProcess is Wine's and
# starts tavlen.exe itself, so no emulator goes on its command line.
# Included by tests/CMakeLists.txt, which reads what is set here (see
# tests/posix/launcher.cmake).
set(tavlen_test_properties)
if(CMAKE_CROSSCOMPILING AND DEFINED TAVLEN_WINE_PREFIX)
  # One wineserver serves the whole test run: started before the first
  # test, ended after the last, so no test program waits for a server of
  # its own to start and stop.
  add_test(NAME wine.start_server COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start)
  add_test(NAME wine.stop_server COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --stop)
  set_tests_properties(wine.start_server PROPERTIES FIXTURES_SETUP wine)
  set_tests_properties(wine.stop_server PROPERTIES FIXTURES_CLEANUP wine)
  set(tavlen_test_properties FIXTURES_REQUIRED wine)
endif()
# The name the package tests know it by.
set(tavlen_wine_fixture ${tavlen_test_properties})
set(tavlen_program_test_sources ${PROJECT_SOURCE_DIR}/tests/run_in_each.cpp)
set(tavlen_program_test_definitions)
