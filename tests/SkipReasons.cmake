# SPDX-License-Identifier: MIT
# ctest shows nothing of a skipped test but "Skipped", even with
# --output-on-failure. So after every run it prints, below its summary,
# why each skipped test was skipped: CTestCustom.cmake in the build folder
# runs this file in script mode once the tests are done, and it reads their
# output from ctest's log. The reason is the line a package test prints
# before it exits with 77 ("SKIP: ..."), or the message of a GoogleTest
# GTEST_SKIP() (the line after "...: Skipped").
#   cmake -DLOG=<build>/Testing/Temporary -P SkipReasons.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  # The log is LastTest.log once ctest ends, LastTest.log.tmp while it runs
  # the commands after the tests.
  set(log "${LOG}/LastTest.log.tmp")
  if(NOT EXISTS "${log}")
    set(log "${LOG}/LastTest.log")
  endif()
  if(NOT EXISTS "${log}")
    return()
  endif()
  file(STRINGS "${log}" lines)
  set(test "")
  set(next_is_reason FALSE)
  foreach(line IN LISTS lines)
    if(next_is_reason)
      set(next_is_reason FALSE)
      if(line MATCHES "^\\[  SKIPPED \\]" OR line STREQUAL "")
        set(line "no reason given")
      endif()
      execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${test} skipped: ${line}")
    elseif(line MATCHES "^[0-9]+/[0-9]+ Test: (.*)$")
      set(test "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^SKIP: (.*)$")
      # ctest shows what this writes to standard output, not standard error.
      execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${test} skipped: ${CMAKE_MATCH_1}")
    elseif(line MATCHES ": Skipped$")
      set(next_is_reason TRUE)
    endif()
  endforeach()
  return()
endif()

file(WRITE ${PROJECT_BINARY_DIR}/CTestCustom.cmake
     "set(CTEST_CUSTOM_POST_TEST \"\\\"${CMAKE_COMMAND}\\\" "
     "\\\"-DLOG=${PROJECT_BINARY_DIR}/Testing/Temporary\\\" -P \\\"${CMAKE_CURRENT_LIST_FILE}\\\"\")\n")
