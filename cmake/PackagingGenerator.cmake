# SPDX-License-Identifier: MIT
# cpack includes this for each generator (CPACK_PROJECT_CONFIG_FILE, set in
# cmake/packaging/posix.cmake), with CPACK_GENERATOR naming the one about to run.

# Every time stamp in the packages is SOURCE_DATE_EPOCH. When the caller
# does not set it, it is the time of the last commit of the source tree, or
# without git the date of the newest entry of packaging/changelog, so two
# builds of one commit agree without anyone setting anything.
function(tavlen_changelog_epoch changelog result)
  file(STRINGS "${changelog}" trailers REGEX "^ -- .*>  ")
  list(GET trailers 0 trailer)
  set(day_month_year "([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+)")
  set(time_zone "([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])")
  if(NOT trailer MATCHES ">  [A-Z][a-z][a-z], ${day_month_year} ${time_zone}$")
    message(FATAL_ERROR "${changelog}: the newest entry's date is not in RFC 5322 form: '${trailer}'")
  endif()
  set(d ${CMAKE_MATCH_1})
  set(y ${CMAKE_MATCH_3})
  set(hh ${CMAKE_MATCH_4})
  set(mm ${CMAKE_MATCH_5})
  set(ss ${CMAKE_MATCH_6})
  set(sign ${CMAKE_MATCH_7})
  set(zone_h ${CMAKE_MATCH_8})
  set(zone_m ${CMAKE_MATCH_9})
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${CMAKE_MATCH_2}" m)
  if(m LESS 0)
    message(FATAL_ERROR "${changelog}: no month '${CMAKE_MATCH_2}' in '${trailer}'")
  endif()
  # Days since 1970-01-01 of a proleptic Gregorian date, counted in years
  # that begin on 1 March, so the leap day ends a year (y >= 1 here).
  math(EXPR m "${m} + 1")
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR shifted_month "${m} + 9")
  else()
    math(EXPR shifted_month "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR year_of_era "${y} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${d} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR epoch "${days} * 86400 + ${hh} * 3600 + ${mm} * 60 + ${ss} ${sign} -1 * (${zone_h} * 3600 + ${zone_m} * 60)")
  set(${result} ${epoch} PARENT_SCOPE)
endfunction()

if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "")
  # Only a checkout of this tree counts, not a repository it was unpacked in.
  # Whoever packs may not own the checkout; git then refuses to read it
  # unless told it is safe, and the date would silently change with the
  # user. Only the commit's time is read.
  set(git "${CPACK_TAVLEN_GIT}" -c "safe.directory=${CPACK_TAVLEN_SOURCE_DIR}")
  if(CPACK_TAVLEN_GIT)
    execute_process(COMMAND ${git} -C "${CPACK_TAVLEN_SOURCE_DIR}" rev-parse --show-toplevel
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0)
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${CPACK_TAVLEN_SOURCE_DIR}" source)
    endif()
    if(rc EQUAL 0 AND top STREQUAL source)
      execute_process(COMMAND ${git} -C "${CPACK_TAVLEN_SOURCE_DIR}" log -1 --format=%ct
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE rc ERROR_QUIET)
      if(NOT rc EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
        set(epoch "")
      endif()
    endif()
  endif()
  if(epoch STREQUAL "")
    tavlen_changelog_epoch("${CPACK_TAVLEN_CHANGELOG}" epoch)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()

# The DEB also installs the components that exist for it alone.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(component IN LISTS CPACK_TAVLEN_DEB_COMPONENTS)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_TAVLEN_BINARY_DIR}" tavlen ${component} /)
  endforeach()
endif()
