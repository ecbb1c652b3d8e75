# SPDX-License-Identifier: MIT
# cpack runs this after each generator, before it copies the packages out
# (CPACK_POST_BUILD_SCRIPTS, set in cmake/packaging/posix.cmake). It rebuilds
# them so that their bytes depend on the sources alone, not on the path,
# file system, user or umask of the build:
#   - entries sorted by name, owned by root:root, dated SOURCE_DATE_EPOCH,
#     directories 0755 and files 0644, or 0755 when the owner may run them;
#   - the DEB's Installed-Size counted as dpkg-gencontrol counts it (one
#     KiB for every directory, the package's root among them, and each
#     file's size in KiB rounded up), where cpack adds up the st_size of
#     the directories too, which differs between file systems;
#   - the DEB's Built-Using, which cpack has no setting for.
# The archive generator of CMake 3.25 keeps the order of readdir() and the
# builder's user, so the tarball is written again with tar.

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${epoch}'; cmake/PackagingGenerator.cmake sets it")
endif()

function(tavlen_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${rc}):\n${out}${err}")
  endif()
endfunction()

# Gives every entry under TREE the modes and the time stamp above; the
# owner's execute bit is the one the install gave, whatever the umask took.
function(tavlen_normalise tree)
  execute_process(COMMAND find "${tree}" -type f -perm -u+x
                  OUTPUT_VARIABLE executables RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "find ${tree} failed")
  endif()
  string(REGEX REPLACE "\n$" "" executables "${executables}")
  string(REPLACE "\n" ";" executables "${executables}")
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${tree}/*")
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK "${entry}")
      continue()
    elseif(IS_DIRECTORY "${entry}" OR entry IN_LIST executables)
      file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
  endforeach()
  file(CHMOD "${tree}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                   GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  tavlen_run(find "${tree}" -exec touch -h -d "@${epoch}" {} +)
endfunction()

function(tavlen_finish_deb deb)
  if(NOT CPACK_TAVLEN_DPKG_DEB)
    message(WARNING "No dpkg-deb: ${deb} keeps cpack's Installed-Size, and has no Built-Using")
    return()
  endif()
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/tavlen-deb")
  file(REMOVE_RECURSE "${tree}")
  tavlen_run("${CPACK_TAVLEN_DPKG_DEB}" --raw-extract "${deb}" "${tree}")

  set(installed_size 1)
  set(md5sums "")
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
  list(SORT entries)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^DEBIAN(/|$)")
      continue()
    elseif(IS_SYMLINK "${tree}/${entry}")
      file(READ_SYMLINK "${tree}/${entry}" target)
      string(LENGTH "${target}" size)
      math(EXPR installed_size "${installed_size} + (${size} + 1023) / 1024")
    elseif(IS_DIRECTORY "${tree}/${entry}")
      math(EXPR installed_size "${installed_size} + 1")
    else()
      file(SIZE "${tree}/${entry}" size)
      math(EXPR installed_size "${installed_size} + (${size} + 1023) / 1024")
      file(MD5 "${tree}/${entry}" md5)
      string(APPEND md5sums "${md5}  ${entry}\n")
    endif()
  endforeach()
  file(WRITE "${tree}/DEBIAN/md5sums" "${md5sums}")

  file(READ "${tree}/DEBIAN/control" control)
  string(REGEX REPLACE "\nInstalled-Size:[^\n]*" "" control "${control}")
  string(REGEX REPLACE "\n+$" "" control "${control}")
  if(NOT CPACK_TAVLEN_BUILT_USING STREQUAL "")
    string(APPEND control "\nBuilt-Using: ${CPACK_TAVLEN_BUILT_USING}")
  endif()
  string(APPEND control "\nInstalled-Size: ${installed_size}\n")
  file(WRITE "${tree}/DEBIAN/control" "${control}")

  tavlen_normalise("${tree}")
  file(REMOVE "${deb}")
  # gzip rather than xz: the threads of xz may change its output from one
  # machine to the next.
  tavlen_run("${CPACK_TAVLEN_DPKG_DEB}" --root-owner-group -Zgzip -z9 --build "${tree}" "${deb}")
  file(REMOVE_RECURSE "${tree}")
endfunction()

function(tavlen_finish_tgz tgz)
  if(NOT CPACK_TAVLEN_TAR OR NOT CPACK_TAVLEN_GZIP)
    message(WARNING "No tar or gzip: ${tgz} keeps cpack's order and owner")
    return()
  endif()
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/tavlen-tgz")
  file(REMOVE_RECURSE "${tree}")
  file(MAKE_DIRECTORY "${tree}")
  tavlen_run("${CPACK_TAVLEN_TAR}" -xzf "${tgz}" -C "${tree}")
  tavlen_normalise("${tree}")
  file(GLOB top RELATIVE "${tree}" "${tree}/*")
  list(SORT top)
  file(REMOVE "${tgz}")
  execute_process(COMMAND "${CPACK_TAVLEN_TAR}" --sort=name --format=gnu --owner=root:0 --group=root:0
                          "--mtime=@${epoch}" -C "${tree}" -cf - ${top}
                  COMMAND "${CPACK_TAVLEN_GZIP}" -9n
                  OUTPUT_FILE "${tgz}" RESULTS_VARIABLE results ERROR_VARIABLE err)
  if(NOT results STREQUAL "0;0")
    message(FATAL_ERROR "writing ${tgz} with tar and gzip failed (${results}):\n${err}")
  endif()
  file(REMOVE_RECURSE "${tree}")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    tavlen_finish_deb("${package}")
  elseif(package MATCHES "\\.tar\\.gz$")
    tavlen_finish_tgz("${package}")
  endif()
endforeach()
