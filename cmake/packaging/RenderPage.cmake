# SPDX-License-Identifier: MIT
# Renders the manual page as one HTML file:
#   cmake -DMANDOC=mandoc -DPAGE=tavlen.1 -DHTML=tavlen.html -P RenderPage.cmake
# mandoc writes to standard output only; a script keeps the build free of
# shell redirection, which not every build tool's shell has.
execute_process(COMMAND ${MANDOC} -T html ${PAGE} OUTPUT_FILE ${HTML} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${HTML})
  message(FATAL_ERROR "mandoc -T html ${PAGE} failed: ${status}")
endif()
