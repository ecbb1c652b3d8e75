# SPDX-License-Identifier: MIT
# clang-tidy over every source of the build once, the one way the project
# runs it (the tidy target, TAVLEN_TIDY):
#   cmake -DDATABASE=<compile_commands.json> -DSOURCE_DIR=<tree> -DBINARY_DIR=<build>
#         -DRUN_CLANG_TIDY=<run-clang-tidy> -P Tidy.cmake
# A source that two test programs compile (the end-to-end test and the
# launcher, for the build's platform and for DOS) has two compile
# commands, which differ only in the values of definitions (the program,
# the platform's name), and clang-tidy would check it once for each: the
# database it gets keeps the first command of each source in the tree, and
# none of the build folder's own. Its output goes to clang-tidy.log in the
# build folder, and is shown when it finds anything. The sources are
# checked as many at a time as CMAKE_BUILD_PARALLEL_LEVEL in the
# environment says, or one per core.
cmake_minimum_required(VERSION 3.25)

file(READ "${DATABASE}" database)
string(JSON count LENGTH "${database}")
set(seen)
set(kept)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON entry GET "${database}" ${i})
  string(JSON file GET "${entry}" file)
  string(JSON directory GET "${entry}" directory)
  get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${directory}")
  string(FIND "${file}" "${SOURCE_DIR}/" in_tree)
  string(FIND "${file}" "${BINARY_DIR}/" in_build)
  if(NOT in_tree EQUAL 0 OR in_build EQUAL 0 OR file IN_LIST seen)
    continue()
  endif()
  list(APPEND seen "${file}")
  list(APPEND kept "${entry}")
endforeach()
list(LENGTH seen sources)
list(JOIN kept ",\n" kept)
set(once "${BINARY_DIR}/clang-tidy")
file(MAKE_DIRECTORY "${once}")
file(WRITE "${once}/compile_commands.json" "[\n${kept}\n]\n")

set(jobs)
if("$ENV{CMAKE_BUILD_PARALLEL_LEVEL}" MATCHES "^[1-9][0-9]*$")
  set(jobs -j "$ENV{CMAKE_BUILD_PARALLEL_LEVEL}")
endif()
set(log "${BINARY_DIR}/clang-tidy.log")
execute_process(COMMAND "${RUN_CLANG_TIDY}" -p "${once}" -quiet ${jobs}
                OUTPUT_FILE "${log}" ERROR_FILE "${log}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  # Without the colours, and without the counts of warnings the header
  # filter left out, one a source.
  file(READ "${log}" said)
  string(ASCII 27 escape)
  string(REGEX REPLACE "${escape}\\[[0-9;]*m" "" said "${said}")
  string(REGEX REPLACE "[0-9]+ warnings? generated\\.\n" "" said "${said}")
  message(FATAL_ERROR "clang-tidy, over the ${sources} sources (all it wrote is in ${log}):\n"
                      "${said}")
endif()
message(STATUS "clang-tidy: ${sources} sources, each once, with nothing to say")
