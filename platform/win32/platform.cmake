# SPDX-License-Identifier: MIT
# Windows, through the Win32 API.
set(TAVLEN_PLATFORM_SOURCES platform/win32/platform.cpp)
# <windows.h> without its rarely used parts, and without the min and max
# macros that would shadow std::min and std::max.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)

# MinGW links statically by TAVLEN_LINK (cmake/Hardening.cmake), MSVC by its
# static C runtime: either way tavlen.exe needs no DLL beyond what Windows
# ships.
include(cmake/Hardening.cmake)
function(tavlen_platform_program target)
  if(MSVC)
    set_property(TARGET ${target} PROPERTY MSVC_RUNTIME_LIBRARY
                                           "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  else()
    # The GNU linker writes the time of the link into the PE header; without
    # it tavlen.exe, and the ZIP that holds it, are the same from build to
    # build.
    target_link_options(${target} PRIVATE LINKER:--no-insert-timestamp)
  endif()
  tavlen_link_mode(${target})
endfunction()
