# SPDX-License-Identifier: MIT
# tavlen.com for DOS: Debian's i686-linux-gnu compiler in its 16-bit mode
# (-m16: 386 code in a real-mode segment), freestanding, with no C library
# and no compiler runtime; platform/dos/ brings the start-up code, the few
# helpers the compiler calls and the linker script that makes a .COM image.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(TAVLEN_PLATFORM dos)

set(TAVLEN_DOS_TRIPLET i686-linux-gnu)
set(CMAKE_CXX_COMPILER ${TAVLEN_DOS_TRIPLET}-g++)
set(CMAKE_ASM_COMPILER ${TAVLEN_DOS_TRIPLET}-gcc)
set(CMAKE_OBJCOPY ${TAVLEN_DOS_TRIPLET}-objcopy CACHE FILEPATH "objcopy that makes the .COM image")

# No program can be linked before the linker script is given, so the
# compiler checks stop at a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Debian's compiler makes position-independent executables by default; a
# .COM file is loaded at one fixed offset. -fno-builtin and
# -fno-tree-loop-distribute-patterns keep the block moves of the runtime
# from being compiled into calls of themselves.
set(tavlen_dos_flags
    "-m16 -march=i386 -ffreestanding -fno-builtin -fno-tree-loop-distribute-patterns"
    "-fno-exceptions -fno-rtti -fno-pic -fno-asynchronous-unwind-tables -fno-unwind-tables"
    "-fno-stack-protector -fno-threadsafe-statics -ffunction-sections -fdata-sections"
    "-mpreferred-stack-boundary=2 -fno-jump-tables -fomit-frame-pointer")
list(JOIN tavlen_dos_flags " " tavlen_dos_flags)
set(CMAKE_CXX_FLAGS_INIT "${tavlen_dos_flags}")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
# Small is what matters: the whole program must stay within 4,608 bytes
# (TAVLEN_DOS_SIZE_LIMIT). CMake appends its own -Os to
# CMAKE_CXX_FLAGS_MINSIZEREL_INIT, which would win over -Oz there, so the cached flags themselves are set, and forced, so that
# a build folder configured before keeps no other flags from its cache.
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG" CACHE STRING "Flags of the MinSizeRel build" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Os")
# One image that is both code and data, with no build note to drop.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-nostdlib -static -no-pie -Wl,--gc-sections,--build-id=none,--no-warn-rwx-segments")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
