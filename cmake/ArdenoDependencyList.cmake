# Reading cmake/dependencies.txt (package, what the build finds through it, group): the
# packages that give a library, program or file, for the messages of a configure that
# misses one. Also included by the test that checks every find has its package listed.

set(ARDENO_DEPENDENCY_LIST ${CMAKE_CURRENT_LIST_DIR}/dependencies.txt)

# ardeno_packages_of(<what> <groups var> <packages var>): the groups and the packages
# of the list's lines whose middle column names <what>.
function(ardeno_packages_of what groups_var packages_var)
  file(STRINGS ${ARDENO_DEPENDENCY_LIST} lines REGEX "^[^#]")
  set(groups "")
  set(packages "")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "[^ \t]+" fields "${line}")
    list(LENGTH fields count)
    if(count LESS 3)
      continue()
    endif()
    list(GET fields 0 package)
    list(GET fields 1 provides)
    list(GET fields 2 group)
    string(REPLACE "," ";" provides "${provides}")
    if(what IN_LIST provides)
      list(APPEND groups ${group})
      list(APPEND packages ${package})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES groups)
  string(REPLACE ";" " " groups "${groups}")
  string(REPLACE ";" " " packages "${packages}")
  set(${groups_var} "${groups}" PARENT_SCOPE)
  set(${packages_var} "${packages}" PARENT_SCOPE)
endfunction()

# ardeno_missing(<what> <option>): stops the configure, naming the packages that give
# <what> and, for a part behind an option (not "-"), how to build without it.
function(ardeno_missing what option)
  ardeno_packages_of(${what} groups packages)
  if(NOT packages)
    message(FATAL_ERROR "${what} not found, and cmake/dependencies.txt names no package that gives it")
  endif()
  set(without "")
  if(NOT option STREQUAL "-")
    set(without "; or configure with -D${option}=OFF to build without what needs it")
  endif()
  message(FATAL_ERROR "${what} not found: `make deps GROUPS=\"${groups}\"` installs ${packages}${without}")
endfunction()
