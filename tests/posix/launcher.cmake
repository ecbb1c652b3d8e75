# SPDX-License-Identifier: MIT
# How the tests of a POSIX build run the program: natively, or under the
# cross build's emulator (qemu-user). Included by tests/CMakeLists.txt,
# which reads what is set here:
#   tavlen_test_properties            what every test of the build needs
#   tavlen_program_test_sources       what the launcher (launcher.cpp)
#                                     needs besides itself
#   tavlen_program_test_definitions   what the launcher is compiled with
set(tavlen_test_properties)
set(tavlen_program_test_sources ${PROJECT_SOURCE_DIR}/tests/run_in_each.cpp)
set(tavlen_program_test_definitions)
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  # Under qemu-user the program is started through the emulator too. Its
  # command line goes in as the elements of a C++ initializer list.
  set(emulator_args ${CMAKE_CROSSCOMPILING_EMULATOR})
  list(TRANSFORM emulator_args PREPEND "\"")
  list(TRANSFORM emulator_args APPEND "\"")
  list(JOIN emulator_args "," emulator_args)
  set(tavlen_program_test_definitions "TAVLEN_EMULATOR=${emulator_args}")
endif()
