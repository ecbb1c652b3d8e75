# SPDX-License-Identifier: MIT
# Debian's s390x-linux-gnu cross compiler; tests run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TAVLEN_CROSS_TRIPLET s390x-linux-gnu)
set(TAVLEN_CROSS_QEMU /usr/bin/qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
