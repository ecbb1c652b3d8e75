# SPDX-License-Identifier: MIT
# The Windows package: one ZIP whose one folder, tavlen-<version>-win64,
# holds tavlen.exe, a README.TXT for Windows users, the licence, both with
# CR LF line ends, and the manual page rendered as HTML, so that it can be
# read without man. Included from the top-level CMakeLists.txt for the
# win32 platform, once the tavlen target exists.

install(TARGETS tavlen RUNTIME DESTINATION .)

include(${PROJECT_SOURCE_DIR}/cmake/packaging/Zip.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.TXT.in
               ${PROJECT_BINARY_DIR}/win32-templates/README.TXT @ONLY)
tavlen_zip_text(README.TXT . ${PROJECT_BINARY_DIR}/win32-templates/README.TXT)
tavlen_zip_text(LICENSE.TXT . ${PROJECT_SOURCE_DIR}/LICENSE)

# mandoc runs on the build machine; a native build without it packs no page.
find_program(TAVLEN_MANDOC mandoc)
mark_as_advanced(TAVLEN_MANDOC)
if(TAVLEN_MANDOC)
  set(TAVLEN_MAN_HTML ${PROJECT_BINARY_DIR}/man/tavlen.html)
  add_custom_command(
    OUTPUT ${TAVLEN_MAN_HTML}
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${TAVLEN_MANDOC} -DPAGE=${TAVLEN_MAN_PAGE}
            -DHTML=${TAVLEN_MAN_HTML} -P ${PROJECT_SOURCE_DIR}/cmake/packaging/RenderPage.cmake
    DEPENDS ${TAVLEN_MAN_PAGE} ${PROJECT_SOURCE_DIR}/cmake/packaging/RenderPage.cmake
    COMMENT "Rendering the manual page as HTML"
    VERBATIM)
  add_custom_target(page-html ALL DEPENDS ${TAVLEN_MAN_HTML})
  install(FILES ${TAVLEN_MAN_HTML} DESTINATION .)
else()
  message(WARNING "mandoc not found: the ZIP will have no manual page")
endif()

# The release build keeps debugging information; the package does not need it.
set(CPACK_STRIP_FILES TRUE)
tavlen_zip(tavlen-${PROJECT_VERSION}-win64)
