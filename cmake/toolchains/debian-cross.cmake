# SPDX-License-Identifier: MIT
# Shared part of the Linux cross toolchains: Debian's cross compiler for
# TAVLEN_CROSS_TRIPLET, its sysroot /usr/<triplet>, and qemu-user to run what
# it builds. Each cmake/toolchains/<arch>.cmake sets the triplet, the
# processor and the qemu program, then includes this file.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${TAVLEN_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TAVLEN_CROSS_TRIPLET}-g++)

# Libraries and headers come from the target's sysroot only; programs the
# build runs (cmake, sh) from the host.
set(TAVLEN_CROSS_SYSROOT /usr/${TAVLEN_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${TAVLEN_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs are linked dynamically; -L makes qemu look up the
# target's loader and shared libraries under the sysroot. CTest and the test
# discovery at build time run every test program through this, and the
# end-to-end tests run tavlen through it too.
if(TAVLEN_CROSS_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVLEN_CROSS_QEMU} -L ${TAVLEN_CROSS_SYSROOT})
endif()
