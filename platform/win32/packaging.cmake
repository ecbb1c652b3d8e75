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
# The page is rendered while configuring, as it is made, so that cpack finds
# it whatever targets were built.
find_program(TAVLEN_MANDOC mandoc)
mark_as_advanced(TAVLEN_MANDOC)
if(TAVLEN_MANDOC)
  set(tavlen_man_html ${PROJECT_BINARY_DIR}/man/tavlen.html)
  set(tavlen_render ${PROJECT_SOURCE_DIR}/cmake/packaging/RenderPage.cmake)
  execute_process(COMMAND ${CMAKE_COMMAND} -DMANDOC=${TAVLEN_MANDOC} -DPAGE=${TAVLEN_MAN_PAGE}
                          -DHTML=${tavlen_man_html} -P ${tavlen_render}
                  COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tavlen_render})
  install(FILES ${tavlen_man_html} DESTINATION .)
else()
  message(WARNING "mandoc not found: the ZIP will have no manual page")
endif()

# The release build keeps debugging information; the package does not need it.
set(CPACK_STRIP_FILES TRUE)
tavlen_zip(tavlen-${PROJECT_VERSION}-win64)
