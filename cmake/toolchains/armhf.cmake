# SPDX-License-Identifier: MIT
# Debian's arm-linux-gnueabihf cross compiler; tests run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TAVLEN_CROSS_TRIPLET arm-linux-gnueabihf)
set(TAVLEN_CROSS_QEMU /usr/bin/qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
