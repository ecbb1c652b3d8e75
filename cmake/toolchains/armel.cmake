# SPDX-License-Identifier: MIT
# Debian's arm-linux-gnueabi cross compiler: 32-bit ARM with soft-float
# calls (no hardware floating point assumed); tests run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TAVLEN_CROSS_TRIPLET arm-linux-gnueabi)
set(TAVLEN_CROSS_QEMU /usr/bin/qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
