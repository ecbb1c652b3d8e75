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
