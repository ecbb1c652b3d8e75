# SPDX-License-Identifier: MIT
# Debian's mips64el-linux-gnuabi64 cross compiler: 64-bit little-endian
# MIPS (n64), whose errno numbers are not x86's; tests run under
# qemu-mips64el.
set(CMAKE_SYSTEM_PROCESSOR mips64el)
set(TAVLEN_CROSS_TRIPLET mips64el-linux-gnuabi64)
set(TAVLEN_CROSS_QEMU /usr/bin/qemu-mips64el-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
