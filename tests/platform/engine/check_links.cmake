# Fails when a target's link list (LINKS: a file holding it, written at configure
# time) names a GL, font or video library. Run as: cmake -DLINKS=<file> -P check_links.cmake
if(NOT LINKS OR NOT EXISTS "${LINKS}")
  message(FATAL_ERROR "check_links: pass -DLINKS=<file of a target's link libraries>")
endif()
file(READ "${LINKS}" libraries)
set(found "")
foreach(lib IN LISTS libraries)
  if(lib MATCHES "^deps::(epoxy|freetype|ffmpeg)$" OR lib MATCHES "(EGL|GLES|OpenGL)")
    list(APPEND found ${lib})
  endif()
endforeach()
# What it links comes first: CMake wraps a long message at spaces, and after a long
# path the list would be split from "links" (the tests match the two together).
if(found)
  message(FATAL_ERROR "links ${found}, in ${LINKS}")
endif()
message(STATUS "${LINKS}: ${libraries}: no GL, font or video library")
