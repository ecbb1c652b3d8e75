# SPDX-License-Identifier: MIT
# Debian's riscv64-linux-gnu cross compiler: 64-bit RISC-V; tests run
# under qemu-riscv64.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(TAVLEN_CROSS_TRIPLET riscv64-linux-gnu)
set(TAVLEN_CROSS_QEMU /usr/bin/qemu-riscv64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
