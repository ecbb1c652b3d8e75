# SPDX-License-Identifier: MIT
# Installs tavlen with its manual page, copyright and changelog, and packs
# them as a tarball. The Debian package is debhelper's work (debian/); it
# installs through these rules too, with TAVLEN_INSTALL_DOCS=OFF, since
# dh_installdocs and dh_installchangelogs bring the copyright and the
# changelog themselves. Included from the top-level CMakeLists.txt once the
# tavlen target exists.
include(GNUInstallDirs)

option(TAVLEN_INSTALL_DOCS "Install the copyright and the changelog in share/doc/tavlen" ON)

tavlen_changelog_date(${TAVLEN_CHANGELOG} TAVLEN_RELEASE_EPOCH TAVLEN_RELEASE_DAY)

# Debian ships manual pages and changelogs compressed by gzip -9n: the most
# compression, and neither the file name nor a time stamp in the header, so
# the bytes follow from the content alone. They are compressed while
# configuring, so an install finds them whatever targets were built.
set(tavlen_doc_dir ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${tavlen_doc_dir})
find_program(TAVLEN_GZIP gzip)
mark_as_advanced(TAVLEN_GZIP)
# debian/copyright covers what the Debian package holds: tavlen's own code,
# linked dynamically. A statically linked program carries parts of the C
# and C++ runtimes as well, so its copyright adds their licences
# (static-runtime.copyright).
set(TAVLEN_COPYRIGHT ${PROJECT_SOURCE_DIR}/debian/copyright)
if(NOT TAVLEN_LINK_MODE STREQUAL "dynamic")
  set(tavlen_runtime_notice ${CMAKE_CURRENT_LIST_DIR}/static-runtime.copyright)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAVLEN_COPYRIGHT}
                                                                 ${tavlen_runtime_notice})
  file(READ ${TAVLEN_COPYRIGHT} tavlen_copyright)
  file(READ ${tavlen_runtime_notice} tavlen_runtime_copyright)
  set(TAVLEN_COPYRIGHT ${tavlen_doc_dir}/copyright)
  file(WRITE ${TAVLEN_COPYRIGHT} "${tavlen_copyright}\n${tavlen_runtime_copyright}")
endif()
set(tavlen_installed_page ${TAVLEN_MAN_PAGE})
set(tavlen_installed_changelog ${TAVLEN_CHANGELOG})
if(TAVLEN_GZIP)
  foreach(doc page changelog)
    get_filename_component(name ${tavlen_installed_${doc}} NAME)
    execute_process(COMMAND ${TAVLEN_GZIP} -9nc ${tavlen_installed_${doc}}
                    OUTPUT_FILE ${tavlen_doc_dir}/${name}.gz COMMAND_ERROR_IS_FATAL ANY)
    set(tavlen_installed_${doc} ${tavlen_doc_dir}/${name}.gz)
  endforeach()
else()
  message(STATUS "No gzip: the manual page and the changelog are installed uncompressed")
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
if(TAVLEN_INSTALL_DOCS)
  install(FILES ${TAVLEN_COPYRIGHT} ${tavlen_installed_changelog}
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME tavlen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "tavlen maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The release build keeps debugging information; the tarball does not need it.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${tavlen_dir_permissions})
# Packages are built into whatever folder cpack is told to use (-B), or the
# build tree; never the source tree.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

# The archive generator of CMake 3.25 keeps the order of readdir(), the
# builder's user and umask, so cmake/packaging/Finish.cmake writes the
# tarball again with tar, dated SOURCE_DATE_EPOCH or else the changelog's
# date (it says why in full).
find_program(TAVLEN_TAR NAMES gtar tar)
mark_as_advanced(TAVLEN_TAR)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/packaging/Generator.cmake)
set(CPACK_TAVLEN_GENERATOR TGZ)
set(CPACK_TAVLEN_REFUSAL
    "build the Debian package with dpkg-buildpackage -us -uc -b (docs/packaging.md)")
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/packaging/Finish.cmake)
set(CPACK_TAVLEN_EPOCH ${TAVLEN_RELEASE_EPOCH})
set(CPACK_TAVLEN_TAR "${TAVLEN_TAR}")
set(CPACK_TAVLEN_GZIP "${TAVLEN_GZIP}")

# The package_source target would otherwise pack every build folder in the tree.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "/obj-[^/]*/" "/out/"
                              "\\\\.swp$")

include(CPack)
