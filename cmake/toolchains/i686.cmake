# SPDX-License-Identifier: MIT
# Debian's i686-linux-gnu cross compiler. An x86-64 kernel runs i686
# programs itself, so no emulator is needed; but a fresh machine has the
# i386 loader and C++ library only inside the cross sysroot, so the test
# programs are linked statically (tests/CMakeLists.txt), as tavlen is.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAVLEN_CROSS_TRIPLET i686-linux-gnu)
set(TAVLEN_CROSS_STATIC_TESTS ON)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
