# SPDX-License-Identifier: MIT
# The DOS package: one ZIP holding TAVLEN.COM, the README and the manual page
# as plain text with CR LF line ends, so that DOS's own TYPE and EDIT show
# them. Included from the top-level CMakeLists.txt for the dos platform,
# once the tavlen target exists.

set(tavlen_dos_text ${PROJECT_BINARY_DIR}/dos-text)
set(tavlen_dos_readme ${tavlen_dos_text}/README.TXT)
set(tavlen_dos_page ${tavlen_dos_text}/TAVLEN.TXT)
set(tavlen_dos_script ${PROJECT_SOURCE_DIR}/cmake/packaging/DosText.cmake)

install(FILES ${TAVLEN_DOS_COM} DESTINATION . RENAME TAVLEN.COM)

add_custom_command(
  OUTPUT ${tavlen_dos_readme}
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/README.md -DOUT=${tavlen_dos_readme}
          -P ${tavlen_dos_script}
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${tavlen_dos_script}
  COMMENT "README as DOS text"
  VERBATIM)
set(tavlen_dos_texts ${tavlen_dos_readme})

# mandoc runs on the build machine; without it the ZIP has no manual page.
find_program(TAVLEN_MANDOC mandoc)
mark_as_advanced(TAVLEN_MANDOC)
if(TAVLEN_MANDOC)
  add_custom_command(
    OUTPUT ${tavlen_dos_page}
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${TAVLEN_MANDOC} -DIN=${TAVLEN_MAN_PAGE}
            -DOUT=${tavlen_dos_page} -P ${tavlen_dos_script}
    DEPENDS ${TAVLEN_MAN_PAGE} ${tavlen_dos_script}
    COMMENT "Manual page as DOS text"
    VERBATIM)
  list(APPEND tavlen_dos_texts ${tavlen_dos_page})
else()
  message(WARNING "mandoc not found: the ZIP will have no manual page")
endif()
add_custom_target(dos-text ALL DEPENDS ${tavlen_dos_texts})
install(FILES ${tavlen_dos_texts} DESTINATION .)

# The files at the top of the ZIP, as a DOS user copies them onto a disk.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(${CMAKE_CURRENT_LIST_DIR}/Zip.cmake)
tavlen_zip(dos)
