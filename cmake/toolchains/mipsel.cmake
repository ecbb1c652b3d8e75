# SPDX-License-Identifier: MIT
# Debian's mipsel-linux-gnu cross compiler: 32-bit little-endian MIPS,
# whose errno numbers are not x86's; tests run under qemu-mipsel.
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(TAVLEN_CROSS_TRIPLET mipsel-linux-gnu)
set(TAVLEN_CROSS_QEMU /usr/bin/qemu-mipsel-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
