# SPDX-License-Identifier: MIT
# ctest prints nothing of a skipped test but "Skipped", so a package test
# that cannot run writes its reason to the file named by TAVLEN_SKIP_NOTE
# (tests/packaging/lib.sh, skip), and ctest prints those reasons after its
# summary: CTestCustom.cmake in the build folder clears them before a run
# and runs this file in script mode after it.
#   cmake -DNOTES=<folder> -P Skips.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB notes RELATIVE "${NOTES}" "${NOTES}/*")
  list(SORT notes)
  foreach(test IN LISTS notes)
    file(STRINGS "${NOTES}/${test}" reason)
    list(JOIN reason " " reason)
    # ctest shows what this writes to standard output, not to standard error.
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${test} skipped: ${reason}")
  endforeach()
  return()
endif()

include_guard(GLOBAL)
set(tavlen_skip_notes ${PROJECT_BINARY_DIR}/Testing/skipped)
file(WRITE ${PROJECT_BINARY_DIR}/CTestCustom.cmake
     "set(CTEST_CUSTOM_PRE_TEST \"\\\"${CMAKE_COMMAND}\\\" -E rm -rf \\\"${tavlen_skip_notes}\\\"\")\n"
     "set(CTEST_CUSTOM_POST_TEST \"\\\"${CMAKE_COMMAND}\\\" \\\"-DNOTES=${tavlen_skip_notes}\\\" "
     "-P \\\"${CMAKE_CURRENT_LIST_FILE}\\\"\")\n")

# The TESTS skip with status 77 and leave their reason where ctest finds it.
function(tavlen_skip_notes)
  foreach(test IN LISTS ARGN)
    set_property(TEST ${test} PROPERTY SKIP_RETURN_CODE 77)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
                                             TAVLEN_SKIP_NOTE=${tavlen_skip_notes}/${test})
  endforeach()
endfunction()
