# SPDX-License-Identifier: MIT
# cpack includes this for each generator (CPACK_PROJECT_CONFIG_FILE, set by
# platform/posix/packaging.cmake and Zip.cmake).
#
# It makes only the package that the platform's packaging is for
# (CPACK_GENERATOR as configured, in CPACK_TAVLEN_GENERATOR), and says why
# not any other (CPACK_TAVLEN_REFUSAL): on Linux the Debian package is
# dpkg-buildpackage's, which knows the target architecture and the
# distribution's rules, where cpack -G DEB would label any build with the
# host's architecture.
if(NOT CPACK_GENERATOR STREQUAL CPACK_TAVLEN_GENERATOR)
  message(FATAL_ERROR "cpack makes the ${CPACK_TAVLEN_GENERATOR} only, not ${CPACK_GENERATOR}; "
                      "${CPACK_TAVLEN_REFUSAL}")
endif()

# The tools that cpack runs while it installs take SOURCE_DATE_EPOCH as the
# time they write: strip writes it into a PE header. Without it in the
# environment, it is the changelog's date, as in Finish.cmake.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TAVLEN_EPOCH}")
endif()
