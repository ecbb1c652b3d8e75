# SPDX-License-Identifier: MIT
# Debian's powerpc64le-linux-gnu cross compiler: 64-bit little-endian
# POWER; tests run under qemu-ppc64le.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(TAVLEN_CROSS_TRIPLET powerpc64le-linux-gnu)
set(TAVLEN_CROSS_QEMU /usr/bin/qemu-ppc64le-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
