# SPDX-License-Identifier: MIT
# Google Benchmark runs on the build machine only. A Windows build gives the
# two programs that process_bench compares, each behind a small script that
# starts it under the cross build's emulator (Wine), for a host build of
# process_bench to time through TAVLEN_BENCH_PROGRAM and TAVLEN_BENCH_FLOOR.
enable_language(C)
add_executable(floor floor_win32.c)
target_link_libraries(floor PRIVATE tavlen_warnings)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
  foreach(program tavlen floor)
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${program}-under-emulator
         CONTENT "#!/bin/sh\nexec \"${emulator}\" \"$<TARGET_FILE:${program}>\" \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                          WORLD_READ WORLD_EXECUTE)
  endforeach()
endif()
