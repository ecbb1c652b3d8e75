# SPDX-License-Identifier: MIT
# How the program is linked, the hardening every target is compiled and
# linked with, and the path maps that keep the build folder's name out of
# the objects. Included from the hosted platforms' platform.cmake before the
# first target; tavlen_link_mode() is called once the tavlen target exists.
#
# TAVLEN_LINK chooses the link of the program:
#   static-pie  one self-contained file loaded at a random address; it starts
#               nearly as fast as a fully static program (the default where
#               the toolchain has it: Linux with a glibc built for it)
#   static      a fully static program at a fixed address, for the Linux
#               targets whose C library has no static PIE start file, and
#               for Windows with MinGW
#   dynamic     a PIE that loads the shared C library (the default
#               on other systems, MSVC among them; TAVLEN_SANITIZE always
#               links this way)
#
# With CMAKE_BUILD_TYPE=None, which debhelper passes along with the flags of
# dpkg-buildflags in CFLAGS/CXXFLAGS/LDFLAGS, the build takes the flags it is
# given and adds only what the link mode needs. Every other build type is
# hardened here; a flag the user already gives in CMAKE_CXX_FLAGS or
# CMAKE_EXE_LINKER_FLAGS (either sense, -fno-... included) is left to the
# user's choice.
include_guard(GLOBAL)
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CMakePushCheckState)

set(TAVLEN_LINK_MODES static-pie static dynamic)

# Links a C++ program with the extra link options in ARGN (compiled with
# -fPIE when the first is -static-pie), so a mode is only offered when the
# toolchain's C and C++ runtimes really support it.
function(tavlen_link_works result)
  if(DEFINED ${result})
    return()
  endif()
  cmake_push_check_state(RESET)
  set(CMAKE_REQUIRED_QUIET ON)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${ARGN})
  if("${ARGN}" MATCHES "-static-pie")
    set(CMAKE_REQUIRED_FLAGS -fPIE)
  endif()
  check_cxx_source_compiles([[
#include <cstdio>
#include <string>
int main(int argc, char** argv) {
  std::string name(argc > 0 ? argv[0] : "");
  return std::puts(name.c_str()) < 0;
}]] ${result})
  cmake_pop_check_state()
endfunction()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT TAVLEN_SANITIZE)
  tavlen_link_works(TAVLEN_HAVE_STATIC_PIE -static-pie)
  tavlen_link_works(TAVLEN_HAVE_STATIC -static)
else()
  # Only glibc on Linux is known to give a static PIE. MSVC links its C
  # runtime statically its own way (MSVC_RUNTIME_LIBRARY) and knows no
  # -static.
  set(TAVLEN_HAVE_STATIC_PIE FALSE)
  if(NOT TAVLEN_SANITIZE AND NOT MSVC)
    tavlen_link_works(TAVLEN_HAVE_STATIC -static)
  endif()
endif()

if(NOT DEFINED TAVLEN_LINK)
  if(TAVLEN_HAVE_STATIC_PIE)
    set(tavlen_link_default static-pie)
  elseif(TAVLEN_HAVE_STATIC AND (CMAKE_SYSTEM_NAME STREQUAL "Linux" OR WIN32))
    # A static tavlen.exe needs no DLL beyond what Windows ships.
    set(tavlen_link_default static)
  else()
    set(tavlen_link_default dynamic)
  endif()
  set(TAVLEN_LINK ${tavlen_link_default} CACHE STRING
      "How tavlen is linked: static-pie, static or dynamic")
endif()
set_property(CACHE TAVLEN_LINK PROPERTY STRINGS ${TAVLEN_LINK_MODES})
if(NOT TAVLEN_LINK IN_LIST TAVLEN_LINK_MODES)
  message(FATAL_ERROR "TAVLEN_LINK is '${TAVLEN_LINK}'; it takes static-pie, static or dynamic")
endif()

# The mode the build really uses: the sanitizer runtimes exist only as
# shared libraries.
set(TAVLEN_LINK_MODE ${TAVLEN_LINK})
if(TAVLEN_SANITIZE AND NOT TAVLEN_LINK STREQUAL "dynamic")
  message(STATUS "TAVLEN_SANITIZE links tavlen dynamically (TAVLEN_LINK=${TAVLEN_LINK} is set aside)")
  set(TAVLEN_LINK_MODE dynamic)
elseif(TAVLEN_LINK STREQUAL "static-pie" AND NOT TAVLEN_HAVE_STATIC_PIE)
  message(FATAL_ERROR "TAVLEN_LINK=static-pie: this toolchain cannot link a static PIE "
                      "(it needs Linux and a C library with rcrt1.o); use static or dynamic")
elseif(TAVLEN_LINK STREQUAL "static" AND NOT TAVLEN_HAVE_STATIC)
  message(FATAL_ERROR "TAVLEN_LINK=static: this toolchain cannot link a static C++ program; "
                      "use dynamic")
endif()
message(STATUS "tavlen is linked ${TAVLEN_LINK_MODE}")

# A PIE needs position-independent objects. The link flag is given here
# rather than by check_pie_supported(): CMake would put its -pie after
# the target's own options, and a -pie after -static-pie links a dynamic
# program. A fully static program stays at the compiler's default, as it
# always was.
if(NOT TAVLEN_LINK_MODE STREQUAL "static")
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

# Links TARGET the chosen way. The option comes after CMAKE_EXE_LINKER_FLAGS
# on the link line, so the user's own link flags still apply.
function(tavlen_link_mode target)
  if(TAVLEN_LINK_MODE STREQUAL "static-pie")
    target_link_options(${target} PRIVATE -static-pie)
  elseif(TAVLEN_LINK_MODE STREQUAL "static")
    target_link_options(${target} PRIVATE -static)
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(${target} PRIVATE -pie)
  endif()
endfunction()

# Hardening. Only GCC-compatible compilers for Linux get it here; a port to
# another system brings its own.
string(TOUPPER "${CMAKE_BUILD_TYPE}" tavlen_build_type)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   AND NOT tavlen_build_type STREQUAL "NONE")
  set(tavlen_user_cxx_flags " ${CMAKE_CXX_FLAGS} ")
  set(tavlen_user_link_flags " ${CMAKE_EXE_LINKER_FLAGS} ")

  # Adds FLAG to every compile when the compiler takes it and the user's
  # flags do not already say anything matching USER_REGEX.
  function(tavlen_harden_compile flag user_regex)
    if(tavlen_user_cxx_flags MATCHES "${user_regex}")
      return()
    endif()
    string(MAKE_C_IDENTIFIER "TAVLEN_CXX_HAS${flag}" var)
    check_cxx_compiler_flag("${flag}" ${var})
    if(${var})
      add_compile_options("${flag}")
    endif()
  endfunction()

  tavlen_harden_compile(-fstack-protector-strong "[ ]-f(no-)?stack-protector")
  tavlen_harden_compile(-fstack-clash-protection "[ ]-f(no-)?stack-clash-protection")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64|i[3-6]86|x86)$")
    tavlen_harden_compile(-fcf-protection "[ ]-f(no-)?cf-protection")
  endif()

  # _FORTIFY_SOURCE checks need the optimiser's object sizes; without
  # optimisation glibc warns and checks nothing. Level 3 takes the sizes
  # known only at run time too (GCC 12, Clang 9). The sanitizers check
  # the same calls themselves and see fewer of them when glibc's checked
  # variants are called instead, so builds with them go without.
  if(NOT TAVLEN_SANITIZE AND NOT TAVLEN_BUILD_FUZZ
     AND NOT tavlen_user_cxx_flags MATCHES "_FORTIFY_SOURCE")
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>"
                        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=3>")
  endif()

  # Relocations done once at start, then read-only.
  foreach(z relro now)
    if(z STREQUAL "relro")
      set(user_regex "-z,?(no)?relro")
    else()
      set(user_regex "-z,?(now|lazy)")
    endif()
    if(NOT tavlen_user_link_flags MATCHES "${user_regex}")
      check_linker_flag(CXX "LINKER:-z,${z}" TAVLEN_LD_HAS_Z_${z})
      if(TAVLEN_LD_HAS_Z_${z})
        add_link_options("LINKER:-z,${z}")
      endif()
    endif()
  endforeach()

  # The folders the tree was built in stay out of the debugging information
  # and __FILE__, so two checkouts of one commit build the same bytes. The
  # build folder is listed last so that it wins where it lies inside the
  # source tree.
  if(NOT tavlen_user_cxx_flags MATCHES "-f(file|debug|macro)-prefix-map")
    check_cxx_compiler_flag(-ffile-prefix-map=/old=. TAVLEN_CXX_HAS_FILE_PREFIX_MAP)
    if(TAVLEN_CXX_HAS_FILE_PREFIX_MAP)
      add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                          "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
    endif()
  endif()
endif()
