# SPDX-License-Identifier: MIT
# cpack runs this after it has made a tarball or a ZIP, before it copies it
# out (CPACK_POST_BUILD_SCRIPTS, set by platform/posix/packaging.cmake and
# Zip.cmake). It writes the package again so that its bytes depend on the
# sources alone, not on the path, file system, user, umask, clock or file
# times of the build: entries sorted by name, every one dated
# SOURCE_DATE_EPOCH or else the date of the changelog's newest entry
# (CPACK_TAVLEN_EPOCH), directories 0755 and files 0644, or 0755 when the
# owner may run them. The tarball's entries are root's, its top folder
# among them; a ZIP keeps no owner and no extra fields (zip -X), and its
# DOS time stamps are written in UTC. CPACK_TAVLEN_ZIP_OPTIONS adds options
# of zip's own (-k for DOS: names and attributes as DOS keeps them).
#
# The archive generator of CMake 3.25 cannot make such a package itself, so
# the package is written twice. It dates every entry SOURCE_DATE_EPOCH
# (Generator.cmake sets it), but has no option for the rest: it adds the
# entries in the order readdir() gives them, which differs from one file
# system to another; it records the builder's user and group (the options
# for them, CPACK_ARCHIVE_UID and CPACK_ARCHIVE_GID, come with CMake 4.3),
# in a ZIP as an extra field of every entry; its folders have the modes
# the builder's umask left; the tarball has no entry for its top folder;
# and no ZIP of it has DOS's names and attributes.

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  set(epoch "${CPACK_TAVLEN_EPOCH}")
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${epoch}', not a number of seconds")
endif()

function(tavlen_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${rc}):\n${out}${err}")
  endif()
endfunction()

# Gives every entry under TREE the modes above; the owner's execute bit is
# the one the install gave, whatever the umask took.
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
endfunction()

# Unpacks the package ARCHIVE, made by cpack, into a fresh TREE with the
# modes above.
function(tavlen_unpack archive tree)
  file(REMOVE_RECURSE "${tree}")
  file(MAKE_DIRECTORY "${tree}")
  tavlen_run("${CMAKE_COMMAND}" -E chdir "${tree}" "${CMAKE_COMMAND}" -E tar -xf "${archive}")
  tavlen_normalise("${tree}")
endfunction()

function(tavlen_finish_tgz tgz)
  if(NOT CPACK_TAVLEN_TAR OR NOT CPACK_TAVLEN_GZIP)
    message(WARNING "No tar or gzip: ${tgz} keeps cpack's order, owner and dates")
    return()
  endif()
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/tavlen-tgz")
  tavlen_unpack("${tgz}" "${tree}")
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

function(tavlen_finish_zip zip)
  if(NOT CPACK_TAVLEN_ZIP)
    message(WARNING "No zip: ${zip} keeps cpack's order, owner and dates")
    return()
  endif()
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/tavlen-zip")
  tavlen_unpack("${zip}" "${tree}")
  # Every directory before what it holds, in byte order of the names.
  file(GLOB_RECURSE entries RELATIVE "${tree}" LIST_DIRECTORIES true "${tree}/*")
  list(SORT entries)
  tavlen_run("${CMAKE_COMMAND}" -E chdir "${tree}" touch -h -d "@${epoch}" ${entries})
  list(JOIN entries "\n" names)
  file(WRITE "${tree}.names" "${names}\n")
  file(REMOVE "${zip}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC0 "${CPACK_TAVLEN_ZIP}" -X -9 -q
                          ${CPACK_TAVLEN_ZIP_OPTIONS} "${zip}" -@
                  WORKING_DIRECTORY "${tree}" INPUT_FILE "${tree}.names"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "writing ${zip} with zip failed (${rc}):\n${err}")
  endif()
  file(REMOVE_RECURSE "${tree}" "${tree}.names")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.tar\\.gz$")
    tavlen_finish_tgz("${package}")
  elseif(package MATCHES "\\.(zip|ZIP)$")
    tavlen_finish_zip("${package}")
  endif()
endforeach()
