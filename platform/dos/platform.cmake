# SPDX-License-Identifier: MIT
# DOS, through int 21h, as a tiny-model .COM program (cmake/toolchains/dos.cmake).
# The build is freestanding: no C library, no compiler runtime, no hosted
# test programs; it makes tavlen.com alone. The tests of this layer run on the development machine, in
# its own build (tests/dos/), against a stand-in DOS, on an emulated PC and
# under DOSBox.
enable_language(ASM)

if(TAVLEN_BUILD_TESTS OR TAVLEN_BUILD_BENCH OR TAVLEN_BUILD_FUZZ)
  message(FATAL_ERROR "A DOS build makes tavlen.com only; its tests run in a host build "
                      "(the test preset), which builds tests/dos/.")
endif()

# Nothing of the hosted builds' hardening and link modes applies: they
# check programs against the C library, which this build has none of.
set(TAVLEN_PLATFORM_SOURCES platform/dos/platform.cpp platform/dos/real.cpp platform/dos/runtime.cpp)

# The whole program is optimised as one at the link, which inlines across
# files and drops what no caller needs. The runtime stays out of it: the
# compiler calls its functions only once it has made the code, after the
# link-time optimiser has looked for their callers and found none.
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
set_source_files_properties(platform/dos/runtime.cpp PROPERTIES COMPILE_OPTIONS -fno-lto)

set(TAVLEN_DOS_SIZE_LIMIT 4608 CACHE STRING "Largest tavlen.com, in bytes")
set(TAVLEN_DOS_COM ${PROJECT_BINARY_DIR}/tavlen.com)

# Makes the program: linked at 100h by the script, its start-up code first,
# its code and data copied out as the bytes of tavlen.com, whose size is
# printed and held to the limit; the linker map is tavlen.com.map.
function(tavlen_platform_program target)
  set(script ${PROJECT_SOURCE_DIR}/platform/dos/tavlen.ld)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/dos/start.S)
  target_link_options(${target} PRIVATE -T ${script} -Wl,-Map=${TAVLEN_DOS_COM}.map)
  set_target_properties(${target} PROPERTIES SUFFIX .elf LINK_DEPENDS ${script})
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${target}> ${TAVLEN_DOS_COM}
    COMMAND ${CMAKE_COMMAND} -DFILE=${TAVLEN_DOS_COM} -DLIMIT=${TAVLEN_DOS_SIZE_LIMIT}
            -P ${PROJECT_SOURCE_DIR}/platform/dos/check_size.cmake
    BYPRODUCTS ${TAVLEN_DOS_COM}
    VERBATIM)
endfunction()

