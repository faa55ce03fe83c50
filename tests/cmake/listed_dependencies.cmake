# Checks that every library, program or file the build looks for through the helpers
# of cmake/ArdenoDependencies.cmake has its package in cmake/dependencies.txt, so that
# the message on a machine without it names what to install (the list is otherwise
# read only when something is missing).
# Run as: cmake -DROOT=<tree> -P listed_dependencies.cmake

cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "listed_dependencies: pass -DROOT=<source tree>")
endif()
# The list and its reader are always the project's own; ROOT may be a fixture tree.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ArdenoDependencyList.cmake)

file(GLOB_RECURSE sources ${ROOT}/CMakeLists.txt ${ROOT}/cmake/*.cmake ${ROOT}/*/CMakeLists.txt)
list(FILTER sources EXCLUDE REGEX "^${ROOT}/(build[^/]*|tests/cmake/unlisted)/")
set(unlisted "")
set(checked 0)
foreach(source IN LISTS sources)
  file(STRINGS ${source} calls REGEX "^[ \t]*ardeno_(find_package|pkg_config|find_file|missing|packages_of)\\([^ $)]+ ")
  foreach(call IN LISTS calls)
    string(REGEX MATCH "ardeno_(find_package|pkg_config|find_file|missing|packages_of)\\(([^ $)]+) " match "${call}")
    set(what ${CMAKE_MATCH_2})
    ardeno_packages_of(${what} groups packages)
    math(EXPR checked "${checked} + 1")
    if(NOT packages)
      string(APPEND unlisted "\n  ${what} (${source})")
    endif()
  endforeach()
endforeach()
if(unlisted)
  message(FATAL_ERROR "not in cmake/dependencies.txt:${unlisted}")
endif()
if(checked EQUAL 0)
  message(FATAL_ERROR "no find through the helpers seen under ${ROOT}")
endif()
message(STATUS "${checked} finds, each with its package listed")
