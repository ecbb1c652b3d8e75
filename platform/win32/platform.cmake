# SPDX-License-Identifier: MIT
# Windows, through the Win32 API.
set(TAVLEN_PLATFORM_SOURCES platform/win32/platform.cpp)
# <windows.h> without its rarely used parts, and without the min and max
# macros that would shadow std::min and std::max.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
