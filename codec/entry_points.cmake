# The codec's entry points from their one list (entry_points.h), checked against the
# functions bridge_codec_zyd.h declares:
#   zyd_entry_points(<list header> <declaring header> <out variable>)
# fails the configure unless both name the same functions in the same order. As a
# script it only checks: cmake -DLIST=<h> -DDECLARED=<h> -P entry_points.cmake

function(zyd_entry_points list_header declared_header out)
  # The macro's body: its lines end in backslashes, which a CMake list would take for
  # escapes, so it is read whole.
  file(READ ${list_header} text)
  string(FIND "${text}" "#define ZYD_ENTRY_POINTS(X)" at)
  set(listed "")
  if(at GREATER_EQUAL 0)
    string(SUBSTRING "${text}" ${at} -1 text)
    string(REGEX MATCHALL "X\\([A-Za-z0-9_]+\\)" items "${text}")
    foreach(item IN LISTS items)
      string(REGEX REPLACE "X\\(([A-Za-z0-9_]+)\\)" "\\1" name "${item}")
      list(APPEND listed ${name})
    endforeach()
  endif()
  file(STRINGS ${declared_header} lines REGEX "^ZYD_EXPORT ")
  set(declared "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^ZYD_EXPORT [^(]*[ *]([A-Za-z0-9_]+)\\(.*" "\\1" name "${line}")
    list(APPEND declared ${name})
  endforeach()
  if(NOT listed STREQUAL declared OR listed STREQUAL "")
    message(FATAL_ERROR "${list_header} lists\n  ${listed}\nbut ${declared_header} declares\n  ${declared}\n"
      "(the list must name the same functions in the same order)")
  endif()
  set(${out} ${listed} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND LIST AND DECLARED)
  zyd_entry_points(${LIST} ${DECLARED} names)
  list(LENGTH names count)
  message(STATUS "${count} entry points")
endif()
