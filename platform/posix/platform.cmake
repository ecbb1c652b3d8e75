# SPDX-License-Identifier: MIT
# Linux and the other POSIX systems.
set(TAVLEN_PLATFORM_SOURCES platform/posix/platform.cpp)
# 64-bit file offsets and sizes on 32-bit targets too, in every file of the
# build, so that an input past 2 GiB opens and struct stat is one layout.
add_compile_definitions(_FILE_OFFSET_BITS=64)

# Hardening, and how the program is linked: static where it can be
# (TAVLEN_LINK, see cmake/Hardening.cmake), since once the count is fast,
# loading a shared C library is most of a run's cost.
include(cmake/Hardening.cmake)
function(tavlen_platform_program target)
  tavlen_link_mode(${target})
endfunction()
