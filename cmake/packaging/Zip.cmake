# SPDX-License-Identifier: MIT
# A ZIP of what the install rules put in place, for the systems whose users
# unpack a ZIP rather than install a package:
#   tavlen_zip(NAME [EXTENSION ext] [ZIP_OPTIONS option...])
# makes packages/NAME.zip (or NAME.<ext>). cpack makes it, and Finish.cmake
# writes it again with zip, so that its bytes follow from the sources alone:
# entries in byte order of their names, dated SOURCE_DATE_EPOCH or else the
# date of the changelog's newest entry, with fixed modes and no owner.
# ZIP_OPTIONS go to zip as they are. The texts for the ZIP come first:
#   tavlen_zip_text(OUT DESTINATION IN [MANDOC])
# installs IN with CR LF line ends (ZipText.cmake) as DESTINATION/OUT; IN
# is a manual page, rendered as text by MANDOC, when that is given. The
# text is written while configuring, as the page itself is, so cpack finds
# it whatever targets were built, the program alone among them; a change
# of IN configures again.

function(tavlen_zip_text out destination in)
  set(text ${PROJECT_BINARY_DIR}/zip-text/${destination}/${out})
  set(mandoc)
  if(ARGC GREATER 3)
    set(mandoc -DMANDOC=${ARGV3})
  endif()
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ZipText.cmake)
  execute_process(COMMAND ${CMAKE_COMMAND} ${mandoc} -DIN=${in} -DOUT=${text} -P ${script}
                  COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${in} ${script})
  install(FILES ${text} DESTINATION ${destination})
endfunction()

function(tavlen_zip name)
  cmake_parse_arguments(PARSE_ARGV 1 zip "" "EXTENSION" "ZIP_OPTIONS")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME tavlen)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "tavlen maintainers")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
  set(CPACK_PACKAGE_FILE_NAME ${name})
  if(zip_EXTENSION)
    set(CPACK_ARCHIVE_FILE_EXTENSION ${zip_EXTENSION})
  endif()
  set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

  find_program(TAVLEN_ZIP zip)
  mark_as_advanced(TAVLEN_ZIP)
  if(NOT TAVLEN_ZIP)
    message(WARNING "zip (Debian package zip) not found: the ZIP keeps cpack's order and "
                    "the build's file times, and differs from build to build")
  endif()
  tavlen_changelog_date(${TAVLEN_CHANGELOG} epoch day)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Generator.cmake)
  set(CPACK_TAVLEN_GENERATOR ZIP)
  set(CPACK_TAVLEN_REFUSAL "the ZIP is this system's package")
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Finish.cmake)
  set(CPACK_TAVLEN_EPOCH ${epoch})
  set(CPACK_TAVLEN_ZIP "${TAVLEN_ZIP}")
  set(CPACK_TAVLEN_ZIP_OPTIONS ${zip_ZIP_OPTIONS})
  include(CPack)
endfunction()
