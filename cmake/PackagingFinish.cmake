# SPDX-License-Identifier: MIT
# cpack runs this after it has made the tarball, before it copies it out
# (CPACK_POST_BUILD_SCRIPTS, set in cmake/packaging/posix.cmake). It writes
# the tarball again so that its bytes depend on the sources alone, not on the
# path, file system, user or umask of the build: entries sorted by name,
# owned by root:root, dated SOURCE_DATE_EPOCH or else the date of the
# changelog's newest entry (CPACK_TAVLEN_EPOCH), directories 0755 and files
# 0644, or 0755 when the owner may run them.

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

function(tavlen_finish_tgz tgz)
  if(NOT CPACK_TAVLEN_TAR OR NOT CPACK_TAVLEN_GZIP)
    message(WARNING "No tar or gzip: ${tgz} keeps cpack's order, owner and dates")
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
  if(package MATCHES "\\.tar\\.gz$")
    tavlen_finish_tgz("${package}")
  endif()
endforeach()
