# Fails when a binary loads the window library (SDL2), which only a windowed run
# needs. Run as: cmake -DBINARY=<file> -P links_no_window.cmake
if(NOT BINARY)
  message(FATAL_ERROR "links_no_window: pass -DBINARY=<file>")
endif()
execute_process(COMMAND ldd ${BINARY} OUTPUT_VARIABLE libs RESULT_VARIABLE failed)
if(failed OR NOT libs MATCHES "libc\\.so")
  message(FATAL_ERROR "links_no_window: ldd could not read ${BINARY}")
endif()
if(libs MATCHES "libSDL2[^\n]*")
  message(FATAL_ERROR "${BINARY} loads ${CMAKE_MATCH_0}")
endif()
message(STATUS "${BINARY}: no window library")
