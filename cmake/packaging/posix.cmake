# SPDX-License-Identifier: MIT
# Installs tavlen with its manual page, copyright and changelog, and packs
# them as a Debian package and a tarball. Included from the top-level
# CMakeLists.txt once the tavlen target exists and cmake/Hardening.cmake has
# chosen its link (TAVLEN_LINK_MODE).
include(GNUInstallDirs)

# The page carries the project version, so it is generated into the build tree
# and the copy in the source tree is never the one installed.
set(TAVLEN_MAN_PAGE ${PROJECT_BINARY_DIR}/man/tavlen.1)
configure_file(${PROJECT_SOURCE_DIR}/man/tavlen.1.in ${TAVLEN_MAN_PAGE} @ONLY)

set(TAVLEN_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)
set(tavlen_doc_dir ${PROJECT_BINARY_DIR}/packaging)

# Debian ships manual pages and changelogs compressed by gzip -9n: the most
# compression, and neither the file name nor a time stamp in the header, so
# the bytes follow from the content alone.
find_program(TAVLEN_GZIP gzip)
mark_as_advanced(TAVLEN_GZIP)
if(TAVLEN_GZIP)
  function(tavlen_gzip input result)
    get_filename_component(name ${input} NAME)
    set(copy ${tavlen_doc_dir}/${name})
    add_custom_command(OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${input} ${copy}
      COMMAND ${TAVLEN_GZIP} -9nf ${copy}
      DEPENDS ${input}
      COMMENT "Compressing ${name}"
      VERBATIM)
    set(${result} ${copy}.gz PARENT_SCOPE)
  endfunction()
  tavlen_gzip(${TAVLEN_MAN_PAGE} tavlen_installed_page)
  tavlen_gzip(${TAVLEN_CHANGELOG} tavlen_installed_changelog)
  add_custom_target(tavlen_docs ALL DEPENDS ${tavlen_installed_page} ${tavlen_installed_changelog})
else()
  message(STATUS "No gzip: the manual page and the changelog are installed uncompressed")
  set(tavlen_installed_page ${TAVLEN_MAN_PAGE})
  set(tavlen_installed_changelog ${TAVLEN_CHANGELOG})
endif()

# Directories made by an install get 0755 whatever the umask.
set(tavlen_dir_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${tavlen_dir_permissions})

install(TARGETS tavlen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cmake --install --strip, and cpack) strips the way
# dh_strip does for a program: the symbols, and the compiler's .comment and
# .note sections, which nothing reads at run time.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tavlen>\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()
install(FILES ${tavlen_installed_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${tavlen_installed_changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Lintian wants a statically linked program explained. A static PIE has the
# ELF type of a shared object and names no libraries, which lintian reads as
# a shared library without its prerequisites. The override goes into the DEB
# only (the component "debian", which a plain install leaves out). Its path
# is the one in the DEB, which installs under /usr.
set(tavlen_deb_program usr/${CMAKE_INSTALL_BINDIR}/tavlen)
if(TAVLEN_LINK_MODE STREQUAL "static-pie")
  set(TAVLEN_LINTIAN_OVERRIDE "# A static PIE has the ELF type of a shared object and names no shared
# libraries, since it needs none.
tavlen: shared-library-lacks-prerequisites [${tavlen_deb_program}]")
elseif(TAVLEN_LINK_MODE STREQUAL "static")
  set(TAVLEN_LINTIAN_OVERRIDE "tavlen: statically-linked-binary [${tavlen_deb_program}]")
endif()
set(TAVLEN_DEB_COMPONENTS "")
if(DEFINED TAVLEN_LINTIAN_OVERRIDE)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/lintian-overrides.in
                 ${tavlen_doc_dir}/lintian-overrides @ONLY)
  install(FILES ${tavlen_doc_dir}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME tavlen
          COMPONENT debian EXCLUDE_FROM_ALL)
  list(APPEND TAVLEN_DEB_COMPONENTS debian)
endif()

# A static program carries the C library it was linked with, so the DEB
# names that glibc source in Built-Using, as Debian policy asks (7.8). The
# GCC runtime and C++ library parts need no entry: the GCC Runtime Library
# Exception asks nothing of a program built with them. The version is the
# one of the package that holds the libc.a the compiler links.
set(TAVLEN_BUILT_USING "")
if(NOT TAVLEN_LINK_MODE STREQUAL "dynamic")
  find_program(TAVLEN_DPKG_QUERY dpkg-query)
  mark_as_advanced(TAVLEN_DPKG_QUERY)
  if(TAVLEN_DPKG_QUERY)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.a
                    OUTPUT_VARIABLE libc_a OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(libc_package "")
    if(IS_ABSOLUTE "${libc_a}")
      get_filename_component(libc_a_plain "${libc_a}" ABSOLUTE)
      file(REAL_PATH "${libc_a}" libc_a_real)
      foreach(path IN ITEMS "${libc_a_plain}" "${libc_a_real}")
        execute_process(COMMAND ${TAVLEN_DPKG_QUERY} -S "${path}"
                        OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE rc ERROR_QUIET)
        if(rc EQUAL 0 AND owner MATCHES "^([^:, ]+(:[a-z0-9-]+)?): ")
          set(libc_package ${CMAKE_MATCH_1})
          break()
        endif()
      endforeach()
    endif()
    if(libc_package)
      execute_process(COMMAND ${TAVLEN_DPKG_QUERY} -W "-f=\${source:Package} (= \${source:Version})"
                              ${libc_package}
                      OUTPUT_VARIABLE TAVLEN_BUILT_USING OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE rc ERROR_QUIET)
      if(NOT rc EQUAL 0)
        set(TAVLEN_BUILT_USING "")
      endif()
    endif()
  endif()
  if(TAVLEN_BUILT_USING)
    message(STATUS "The DEB is Built-Using: ${TAVLEN_BUILT_USING}")
  else()
    message(STATUS "No Debian package owns the C library the compiler links; the DEB gets no Built-Using")
  endif()
endif()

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
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${tavlen_dir_permissions})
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
elseif(TAVLEN_LINK_MODE STREQUAL "dynamic")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
endif()

# What cpack cannot do itself is done by two scripts it runs for each
# package: cmake/PackagingGenerator.cmake settles SOURCE_DATE_EPOCH and adds
# the DEB-only files, cmake/PackagingFinish.cmake gives both packages bytes
# that depend on the sources alone and the DEB the control fields cpack has
# no setting for. The CPACK_TAVLEN_ variables carry what they need.
find_program(TAVLEN_DPKG_DEB dpkg-deb)
find_program(TAVLEN_TAR NAMES gtar tar)
find_program(TAVLEN_GIT git)
mark_as_advanced(TAVLEN_DPKG_DEB TAVLEN_TAR TAVLEN_GIT)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackagingGenerator.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackagingFinish.cmake)
set(CPACK_TAVLEN_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_TAVLEN_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_TAVLEN_CHANGELOG ${TAVLEN_CHANGELOG})
set(CPACK_TAVLEN_DEB_COMPONENTS ${TAVLEN_DEB_COMPONENTS})
set(CPACK_TAVLEN_BUILT_USING "${TAVLEN_BUILT_USING}")
set(CPACK_TAVLEN_DPKG_DEB "${TAVLEN_DPKG_DEB}")
set(CPACK_TAVLEN_TAR "${TAVLEN_TAR}")
set(CPACK_TAVLEN_GZIP "${TAVLEN_GZIP}")
set(CPACK_TAVLEN_GIT "${TAVLEN_GIT}")

# The package_source target would otherwise pack every build folder in the tree.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "/out/" "\\\\.swp$")

include(CPack)
