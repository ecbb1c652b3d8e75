# SPDX-License-Identifier: MIT
# The date of the newest entry of debian/changelog, the project's one
# changelog, is the release's date: the manual page shows it, and every time
# stamp in the tarball is it (unless SOURCE_DATE_EPOCH says otherwise), as
# dpkg-buildpackage makes it the Debian package's. CMake reads it itself, so
# a build without dpkg-dev gets the same date.

# Sets EPOCH to the entry's time in seconds since 1970 and DAY to its day
# as mdoc's .Dd writes it ("December 22, 2026"), and ISO, when given, to
# the day as YYYY-MM-DD, in the entry's own time zone like DAY.
function(tavlen_changelog_date changelog epoch_var day_var)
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
  set(month_names January February March April May June July August September October
                  November December)
  list(FIND months "${CMAKE_MATCH_2}" m)
  if(m LESS 0)
    message(FATAL_ERROR "${changelog}: no month '${CMAKE_MATCH_2}' in '${trailer}'")
  endif()
  list(GET month_names ${m} month_name)
  math(EXPR day "${d}")
  set(${day_var} "${month_name} ${day}, ${y}" PARENT_SCOPE)
  if(ARGC GREATER 3)
    math(EXPR month "${m} + 1")
    string(LENGTH "${month}" digits)
    string(LENGTH "${day}" day_digits)
    set(mm_iso ${month})
    set(dd_iso ${day})
    if(digits EQUAL 1)
      set(mm_iso 0${month})
    endif()
    if(day_digits EQUAL 1)
      set(dd_iso 0${day})
    endif()
    set(${ARGV3} "${y}-${mm_iso}-${dd_iso}" PARENT_SCOPE)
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
  set(${epoch_var} ${epoch} PARENT_SCOPE)
endfunction()

# Writes the manual page man/tavlen.1.in to OUT with the project version
# and, on its .Dd line, the changelog's day.
function(tavlen_configure_page changelog out)
  set(in ${PROJECT_SOURCE_DIR}/man/tavlen.1.in)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${in} ${changelog})
  tavlen_changelog_date(${changelog} epoch day)
  file(READ ${in} page)
  string(REGEX REPLACE "\n\\.Dd [^\n]*" "\n.Dd ${day}" page "${page}")
  file(CONFIGURE OUTPUT ${out} CONTENT "${page}" @ONLY)
endfunction()
