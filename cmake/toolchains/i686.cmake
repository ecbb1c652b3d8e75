# Debian's i686-linux-gnu cross compiler; tests run under qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAVLEN_CROSS_TRIPLET i686-linux-gnu)
set(TAVLEN_CROSS_QEMU /usr/bin/qemu-i386-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
