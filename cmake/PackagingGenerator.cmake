# SPDX-License-Identifier: MIT
# cpack includes this for each generator (CPACK_PROJECT_CONFIG_FILE, set in
# cmake/packaging/posix.cmake). CPack makes the tarball only: the Debian
# package is dpkg-buildpackage's, which knows the target architecture and
# the distribution's rules, where cpack -G DEB would label any build with
# the host's architecture.
if(NOT CPACK_GENERATOR STREQUAL "TGZ")
  message(FATAL_ERROR "cpack makes the TGZ only, not ${CPACK_GENERATOR}; "
                      "build the Debian package with dpkg-buildpackage -us -uc -b (docs/packaging.md)")
endif()
