# Configures the tree in a scratch folder with some parts off and checks what the
# configure looked for: none of the libraries or programs matching FORBIDDEN (the off
# parts' own), and those matching EXPECTED (the parts left on; a trace in which
# nothing was seen would prove nothing).
# Run as: cmake -DROOT=<tree> -DSCRATCH=<folder> -DCXX=<compiler> "-DOPTIONS=-DA=OFF;..."
#   -DFORBIDDEN=<regex> -DEXPECTED=<regex> -P configure_parts.cmake

foreach(var ROOT SCRATCH CXX OPTIONS FORBIDDEN EXPECTED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "configure_parts: pass -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${ROOT} -B ${SCRATCH}/build -DCMAKE_CXX_COMPILER=${CXX} ${OPTIONS}
    --trace-expand --trace-redirect=${SCRATCH}/trace.txt
  RESULT_VARIABLE result
  OUTPUT_FILE ${SCRATCH}/configure.log
  ERROR_FILE ${SCRATCH}/configure.log)
if(NOT result EQUAL 0)
  file(READ ${SCRATCH}/configure.log log)
  message(FATAL_ERROR "configure with ${OPTIONS} failed:\n${log}")
endif()

# Every find command run from our own files, with its arguments expanded.
file(STRINGS ${SCRATCH}/trace.txt lines
  REGEX "\\([0-9]+\\): +(find_package|pkg_check_modules|find_program|find_library|find_path)\\(")
set(finds "")
foreach(line IN LISTS lines)
  string(FIND "${line}" "${ROOT}/" at)
  if(at EQUAL 0)
    list(APPEND finds "${line}")
  endif()
endforeach()
set(bad "")
set(seen OFF)
foreach(line IN LISTS finds)
  string(REGEX REPLACE "^[^:]*: +" "" call "${line}")
  if(call MATCHES "${FORBIDDEN}")
    string(APPEND bad "\n  ${call}")
  endif()
  if(call MATCHES "${EXPECTED}")
    set(seen ON)
  endif()
endforeach()
list(LENGTH finds count)
if(bad)
  message(FATAL_ERROR "with ${OPTIONS} the configure still looked for:${bad}")
endif()
if(NOT seen)
  message(FATAL_ERROR "no find matching '${EXPECTED}' among the ${count} finds of the trace")
endif()
message(STATUS "${count} finds, none matching '${FORBIDDEN}'")
file(REMOVE_RECURSE ${SCRATCH})
