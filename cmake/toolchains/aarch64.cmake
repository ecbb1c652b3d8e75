# SPDX-License-Identifier: MIT
# Debian's aarch64-linux-gnu cross compiler; tests run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TAVLEN_CROSS_TRIPLET aarch64-linux-gnu)
set(TAVLEN_CROSS_QEMU /usr/bin/qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
