# SPDX-License-Identifier: MIT
# The count's own speed, and whole runs of the program beside a C floor.
find_package(benchmark REQUIRED)

add_executable(count_bench count_bench.cpp)
target_link_libraries(count_bench PRIVATE tavlen_program tavlen_reference tavlen_warnings
                                          benchmark::benchmark)

# The yardstick for whole runs: it uses nothing from the C++ library, and the
# static runtime options keep libstdc++ and libgcc_s from being loaded anyway,
# so it starts like any program linked to the C library alone.
add_executable(floor floor.cpp)
target_link_libraries(floor PRIVATE tavlen_warnings)
target_link_options(floor PRIVATE -static-libstdc++ -static-libgcc)

add_executable(process_bench process_bench.cpp)
target_link_libraries(process_bench PRIVATE tavlen_program tavlen_test_support tavlen_warnings
                                            benchmark::benchmark)
target_compile_definitions(process_bench PRIVATE
  TAVLEN_BENCH_PROGRAM="$<TARGET_FILE:tavlen>"
  TAVLEN_BENCH_FLOOR="$<TARGET_FILE:floor>")
add_dependencies(process_bench tavlen floor)

# tavlen.com on the emulated PC, counted: the instructions of a whole run,
# its deepest stack and the image's size, when a DOS build has made it
# (TAVLEN_DOS_PROGRAM; the bench preset names build/dos/tavlen.com) and
# Unicorn is installed.
set(TAVLEN_DOS_PROGRAM "" CACHE FILEPATH "tavlen.com whose runs dos_bench counts")
find_package(PkgConfig)
if(TAVLEN_DOS_PROGRAM AND PkgConfig_FOUND)
  pkg_check_modules(UNICORN IMPORTED_TARGET unicorn)
endif()
if(TAVLEN_DOS_PROGRAM AND UNICORN_FOUND)
  add_executable(dos_bench dos_bench.cpp ${PROJECT_SOURCE_DIR}/tests/dos/emulator.cpp
                           ${PROJECT_SOURCE_DIR}/tests/dos/dos_model.cpp)
  target_link_libraries(dos_bench PRIVATE tavlen_program tavlen_test_support tavlen_warnings
                                          benchmark::benchmark PkgConfig::UNICORN)
  target_compile_definitions(dos_bench PRIVATE TAVLEN_DOS_COM="${TAVLEN_DOS_PROGRAM}")
endif()
