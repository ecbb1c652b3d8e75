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

# The version resource (VERSIONINFO), compiled by the toolchain's resource
# compiler (windres with MinGW, rc with MSVC): the project's version, and
# the copyright line of the licence.
enable_language(RC)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE TAVLEN_COPYRIGHT_LINE REGEX "^Copyright "
     LIMIT_COUNT 1)
if(NOT TAVLEN_COPYRIGHT_LINE)
  message(FATAL_ERROR "LICENSE has no line starting with 'Copyright '")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                       ${PROJECT_SOURCE_DIR}/LICENSE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavlen.rc.in ${PROJECT_BINARY_DIR}/tavlen.rc @ONLY)

function(tavlen_platform_program target)
  target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/tavlen.rc)
  if(MSVC)
    set_property(TARGET ${target} PROPERTY MSVC_RUNTIME_LIBRARY
                                           "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  else()
    # The GNU linker writes the time of the link into the PE header; without
    # it tavlen.exe, and the ZIP that holds it, are the same from build to
    # build.
    target_link_options(${target} PRIVATE LINKER:--no-insert-timestamp)
    # The program's own entry point registers the Ctrl-C handler before the
    # C runtime starts (start.cpp), then hands over to the runtime's.
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/start.cpp)
    target_link_options(${target} PRIVATE LINKER:--entry=TavlenStart)
  endif()
  tavlen_link_mode(${target})
endfunction()
