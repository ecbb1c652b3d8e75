# SPDX-License-Identifier: MIT
# A ZIP of what the install rules put in place, named for the system it is
# for (tavlen-<version>-<system>.zip under packages/), for the systems whose
# users unpack a ZIP rather than install a package.
function(tavlen_zip system)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME tavlen)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "tavlen maintainers")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
  set(CPACK_PACKAGE_FILE_NAME tavlen-${PROJECT_VERSION}-${system})
  set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
  include(CPack)
endfunction()
