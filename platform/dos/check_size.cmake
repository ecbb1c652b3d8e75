# SPDX-License-Identifier: MIT
# Prints the size of tavlen.com and fails, removing it, when it is larger
# than the limit:
#   cmake -DFILE=tavlen.com -DLIMIT=4608 -P check_size.cmake
file(SIZE ${FILE} size)
if(size GREATER LIMIT)
  file(REMOVE ${FILE})
  message(FATAL_ERROR "tavlen.com is ${size} bytes, more than ${LIMIT}")
endif()
message("tavlen.com: ${size} bytes (limit ${LIMIT})")
