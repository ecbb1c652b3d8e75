# SPDX-License-Identifier: MIT
# How the tests run tavlen.com: under DOSBox, from a test program built for
# this machine, in few sessions for a batch of runs. Included by
# tests/dos/CMakeLists.txt for the end-to-end program of a DOS build made
# elsewhere (TAVLEN_DOS_PROGRAM), which reads what is set here (see
# tests/posix/launcher.cmake).
find_program(TAVLEN_DOSBOX dosbox REQUIRED)
# Every DOSBox test shares the label the dos-test preset runs.
set(tavlen_test_properties LABELS dos)
set(tavlen_program_test_sources ${CMAKE_CURRENT_LIST_DIR}/dosbox.cpp)
set(tavlen_program_test_definitions TAVLEN_DOSBOX="${TAVLEN_DOSBOX}")
