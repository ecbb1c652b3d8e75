# Installs tavlen and its manual page, and packs them as a Debian package and
# a tarball. Included from the top-level CMakeLists.txt once the tavlen target
# exists.
include(GNUInstallDirs)

# The page carries the project version, so it is generated into the build tree
# and the copy in the source tree is never the one installed.
set(TAVLEN_MAN_PAGE ${PROJECT_BINARY_DIR}/man/tavlen.1)
configure_file(${PROJECT_SOURCE_DIR}/man/tavlen.1.in ${TAVLEN_MAN_PAGE} @ONLY)

install(TARGETS tavlen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TAVLEN_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME tavlen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "tavlen maintainers")
set(CPACK_PACKAGE_CONTACT "tavlen maintainers <maintainers@users.noreply.c-seed-2d1a4780.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian shows the description as is, so it is wrapped here.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "tavlen reads one integer from tavlen.in in the current directory,\n"
       "counts the passes of a fixed two-level enumeration for it in 32-bit\n"
       "arithmetic, and writes the tally to tavlen.out. A failed file\n"
       "operation is reported on standard output and sets the exit status.")
# The release build keeps debugging information; the packages do not need it.
set(CPACK_STRIP_FILES TRUE)
# Packages are built into whatever folder cpack is told to use (-B), or the
# build tree; never the source tree.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

# Depends follows what the executable really links: dpkg-shlibdeps reads it,
# so a static build gets no dependencies and a sanitised one gets its runtime.
# Without the tool the list has to be written out, and it is only right for
# the usual dynamic link against the C and C++ runtimes.
find_program(TAVLEN_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(TAVLEN_DPKG_SHLIBDEPS)
if(TAVLEN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  get_target_property(tavlen_link_options tavlen LINK_OPTIONS)
  if("${CMAKE_EXE_LINKER_FLAGS} ${tavlen_link_options}" MATCHES "(^|[ ;])-static([ ;]|$)")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
  endif()
endif()

# The package_source target would otherwise pack every build folder in the tree.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "/out/" "\\\\.swp$")

include(CPack)
