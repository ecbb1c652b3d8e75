# SPDX-License-Identifier: MIT
# Cross-builds tavlen.exe for 64-bit Windows with Debian's mingw-w64
# compilers (g++-mingw-w64-x86-64-posix), and runs the built programs, the
# tests among them, under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVLEN_MINGW_TRIPLET x86_64-w64-mingw32)
# The posix thread model, which GoogleTest's threads need.
set(CMAKE_C_COMPILER ${TAVLEN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVLEN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVLEN_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVLEN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is linked statically: tavlen.exe then needs no DLL beyond
# what Windows ships, and the test programs run under Wine without the
# compiler's runtime DLLs on its path.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Debian's wine64 puts its loader in the package's library folder, not on
# PATH. The wrapper keeps a Wine prefix of the build's own in the build tree.
set(TAVLEN_WINE_LOADER /usr/lib/wine/wine64 CACHE FILEPATH "Wine loader that runs the programs")
set(TAVLEN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "Wine prefix of this build")
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/win32/wine-run.sh ${TAVLEN_WINE_LOADER} ${TAVLEN_WINE_PREFIX})
