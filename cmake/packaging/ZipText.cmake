# SPDX-License-Identifier: MIT
# Writes a text file for DOS and Windows: CR LF line ends, plain ASCII.
#   cmake -DIN=README.md -DOUT=README.TXT -P ZipText.cmake
#   cmake -DMANDOC=mandoc -DIN=tavlen.1 -DOUT=TAVLEN.TXT -P ZipText.cmake
# With MANDOC the input is a manual page, rendered as ASCII; the terminal
# form's bold and underline (a character, a backspace, a character) become
# the plain character.
if(MANDOC)
  execute_process(COMMAND ${MANDOC} -T ascii ${IN} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "mandoc -T ascii ${IN} failed: ${status}")
  endif()
  string(ASCII 8 backspace)
  string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
else()
  file(READ ${IN} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
