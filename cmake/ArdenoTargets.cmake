# Helpers that give every target of ours the same flags and test registration.

# Warnings are errors on our own code only; outside headers are included as SYSTEM.
function(ardeno_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12 reports false positives inside libstdc++ at -O3 (string concatenation
  # as -Wrestrict, vectors in aggregates as -Wmaybe-uninitialized; GCC bug 105329
  # and relatives). Off only for that compiler in Release builds.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-restrict -Wno-maybe-uninitialized>)
  endif()
endfunction()

# Floating point that gives the same bits on every processor the codec ships on: no
# contraction of a multiply and an add into one fused multiply-add, which GCC does by
# default for C++ where the target has the instruction (arm64 always, x86-64 with FMA
# enabled) and which rounds once instead of twice. For the codec's and the texture codec's
# targets, whose decoded models must not depend on the processor (codec/FORMAT.md).
function(ardeno_exact_float target)
  target_compile_options(${target} PRIVATE -ffp-contract=off)
endfunction()

# ardeno_library(NAME SOURCES... [LIBS ...]) - a static library whose public
# include root is the repository root, so includes read "platform/engine/world.h".
function(ardeno_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  ardeno_warnings(${name})
endfunction()

# ardeno_test(NAME SOURCES... LIBS ...) - one GoogleTest binary; each TEST is
# its own CTest case so `ctest -R` picks single tests and -j spreads them.
function(ardeno_test name)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  ardeno_warnings(${name})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  # ENV "A=1;B=2" sets every listed variable. It goes through `cmake -E env` as the
  # binary's launcher rather than the ENVIRONMENT test property: gtest_discover_tests
  # splits a list-valued property into property/value pairs and keeps only the first.
  # A cross build's emulator (CMAKE_CROSSCOMPILING_EMULATOR) then runs after `env`.
  if(ARG_ENV)
    set(launcher ${CMAKE_COMMAND} -E env ${ARG_ENV} ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT 300)
endfunction()
