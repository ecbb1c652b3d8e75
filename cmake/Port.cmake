# SPDX-License-Identifier: MIT
# What the build holds a platform to, the porting kit (tests/kit.h): the
# files of its two folders, platform/<p>/ and tests/<p>/, and nothing of
# another platform's. A copy of a platform's folders whose paths still name
# the platform it was copied from would otherwise configure, build and test
# that platform's code under the new name.

# The files every platform has in platform/<p>/, and the ones its tests
# have in tests/<p>/. scratch.cpp is only for a platform whose test
# programs are built for it and run on it, and is checked apart (DOS's run
# on the build machine).
set(TAVLEN_PORT_PLATFORM_FILES platform.cpp syscalls.h platform.cmake packaging.cmake)
set(TAVLEN_PORT_TEST_FILES CMakeLists.txt launcher.cpp injector.h injector.cpp oracle.cpp
                           cases.cpp packaging/CMakeLists.txt)

# The platforms: the folders of platform/.
function(tavlen_platforms out)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/platform
       ${PROJECT_SOURCE_DIR}/platform/*)
  set(platforms)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/platform/${entry})
      list(APPEND platforms ${entry})
    endif()
  endforeach()
  set(${out} ${platforms} PARENT_SCOPE)
endfunction()

# Refuses the build unless folder (from the top of the tree) holds every
# file given, naming the first missing.
function(tavlen_require_files folder)
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${folder}/${file})
      message(FATAL_ERROR "${folder}/${file} is missing: see the porting kit, tests/kit.h")
    endif()
  endforeach()
endfunction()

# The build's platform is a folder of platform/ with its files in it.
function(tavlen_require_platform port)
  tavlen_platforms(platforms)
  if(NOT port IN_LIST platforms)
    list(JOIN platforms ", " platforms)
    message(FATAL_ERROR "TAVLEN_PLATFORM is '${port}', which is no folder of platform/ "
                        "(${platforms}): see the porting kit, tests/kit.h")
  endif()
  tavlen_require_files(platform/${port} ${TAVLEN_PORT_PLATFORM_FILES})
endfunction()

# Sets out to the platform whose folders hold the absolute path, or to
# nothing for a file of the shared folders or outside the tree.
function(tavlen_port_of path out)
  set(port)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
  if(relative MATCHES "^(platform|tests)/([^/]+)(/|$)")
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/platform/${CMAKE_MATCH_2})
      set(port ${CMAKE_MATCH_2})
    endif()
  endif()
  set(${out} ${port} PARENT_SCOPE)
endfunction()

# Refuses a source that port builds from another platform's folders; what
# says where the sources were given, base is the folder relative sources
# are in. The objects of a target ($<TARGET_OBJECTS:...>) are checked as
# that target's sources; other generator expressions are left alone.
function(tavlen_check_sources port what base)
  foreach(source IN LISTS ARGN)
    if(source MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$" AND TARGET ${CMAKE_MATCH_1})
      set(objects ${CMAKE_MATCH_1})
      get_target_property(sources ${objects} SOURCES)
      get_target_property(dir ${objects} SOURCE_DIR)
      if(sources)
        tavlen_check_sources(${port} "${what} (through ${objects})" ${dir} ${sources})
      endif()
      continue()
    elseif(source MATCHES "\\$<")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${base})
    tavlen_port_of(${path} owner)
    if(owner AND NOT owner STREQUAL port)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
      message(FATAL_ERROR "${what} names ${relative}, a file of the platform ${owner}: the "
                          "platform ${port} is built from its own folders (platform/${port}/, "
                          "tests/${port}/) and the shared ones only: see the porting kit, "
                          "tests/kit.h")
    endif()
  endforeach()
endfunction()

# Refuses a file in port's folders that includes one of another
# platform's, found as the compiler finds it: a quoted name beside the
# including file first, then, as every name, from the top of the tree, the
# include folder of every target. Every file of the folders is read, so
# assembly and resource scripts count too.
function(tavlen_check_includes port)
  file(GLOB_RECURSE files ${PROJECT_SOURCE_DIR}/platform/${port}/*
       ${PROJECT_SOURCE_DIR}/tests/${port}/*)
  set(directive "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "${directive}")
    get_filename_component(here ${file} DIRECTORY)
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "${directive}")
        continue()
      endif()
      set(name ${CMAKE_MATCH_2})
      set(candidates ${PROJECT_SOURCE_DIR}/${name})
      if(CMAKE_MATCH_1 STREQUAL "\"")
        list(PREPEND candidates ${here}/${name})
      endif()
      foreach(candidate IN LISTS candidates)
        get_filename_component(candidate ${candidate} ABSOLUTE)
        if(NOT EXISTS ${candidate})
          continue()
        endif()
        tavlen_port_of(${candidate} owner)
        if(owner AND NOT owner STREQUAL port)
          file(RELATIVE_PATH including ${PROJECT_SOURCE_DIR} ${file})
          file(RELATIVE_PATH included ${PROJECT_SOURCE_DIR} ${candidate})
          message(FATAL_ERROR "${including} includes ${included}, a file of the platform "
                              "${owner}: the platform ${port} includes its own folders' "
                              "files (platform/${port}/, tests/${port}/) and the shared "
                              "ones only: see the porting kit, tests/kit.h")
        endif()
        break()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# Every target under dir and its subfolders.
function(tavlen_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    tavlen_targets(${subdir} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Once the whole build is declared: a target made for a platform, declared
# in its folders or marked with the property TAVLEN_PORT (the program, and
# the shared tests of a platform), builds no other platform's files; and no
# file of the folders of the build's platform, or of a platform with
# targets here, includes another platform's.
function(tavlen_check_ports)
  tavlen_targets(${PROJECT_SOURCE_DIR} targets)
  set(ports ${TAVLEN_PLATFORM})
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(port ${target} TAVLEN_PORT)
    if(NOT port)
      tavlen_port_of(${dir} port)
    endif()
    if(NOT port)
      continue()
    endif()
    list(APPEND ports ${port})
    get_target_property(sources ${target} SOURCES)
    if(sources)
      tavlen_check_sources(${port} "${target}, a target of the platform ${port}," ${dir}
                           ${sources})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES ports)
  foreach(port IN LISTS ports)
    tavlen_check_includes(${port})
  endforeach()
endfunction()
