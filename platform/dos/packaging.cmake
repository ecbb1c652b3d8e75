# SPDX-License-Identifier: MIT
# The DOS package, TAVLEN.ZIP, laid out as a FreeDOS package, so that
# FreeDOS's package manager installs it and any DOS user can unzip it:
#   APPINFO\TAVLEN.LSM       the package's description (an LSM record)
#   BIN\TAVLEN.COM           the program
#   DOC\TAVLEN\README.TXT    what the program does and how a batch file uses it
#   DOC\TAVLEN\TAVLEN.TXT    the manual page as text
#   DOC\TAVLEN\LICENSE.TXT   the licence
# Every name is 8.3, every text plain ASCII with CR LF line ends and at most
# 80 columns, so that DOS's own TYPE and EDIT show it. The sources stay out
# (FreeDOS packages may carry them in SOURCE\): they build only with a Linux
# cross compiler, not on DOS, and the licence does not ask for them. Included
# from the top-level CMakeLists.txt for the dos platform, once the tavlen
# target exists.

include(${PROJECT_SOURCE_DIR}/cmake/packaging/Zip.cmake)
tavlen_changelog_date(${TAVLEN_CHANGELOG} tavlen_epoch tavlen_day TAVLEN_RELEASE_ISO_DATE)

install(FILES ${TAVLEN_DOS_COM} DESTINATION BIN RENAME TAVLEN.COM)

# The texts that carry the version and the release day.
foreach(template TAVLEN.LSM README.TXT)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${template}.in
                 ${PROJECT_BINARY_DIR}/dos-templates/${template} @ONLY)
endforeach()
tavlen_zip_text(TAVLEN.LSM APPINFO ${PROJECT_BINARY_DIR}/dos-templates/TAVLEN.LSM)
tavlen_zip_text(README.TXT DOC/TAVLEN ${PROJECT_BINARY_DIR}/dos-templates/README.TXT)
tavlen_zip_text(LICENSE.TXT DOC/TAVLEN ${PROJECT_SOURCE_DIR}/LICENSE)
# mandoc runs on the build machine; without it the ZIP has no manual page.
find_program(TAVLEN_MANDOC mandoc)
mark_as_advanced(TAVLEN_MANDOC)
if(TAVLEN_MANDOC)
  tavlen_zip_text(TAVLEN.TXT DOC/TAVLEN ${TAVLEN_MAN_PAGE} ${TAVLEN_MANDOC})
else()
  message(WARNING "mandoc not found: the ZIP will have no manual page")
endif()

# The folders at the top of the ZIP, as FreeDOS installs them under its own
# folder. zip -k keeps the names and attributes DOS has.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
tavlen_zip(TAVLEN EXTENSION .ZIP ZIP_OPTIONS -k)
