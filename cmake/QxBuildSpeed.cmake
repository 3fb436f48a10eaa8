# The linker the compiler runs, for CI's builds (scripts/run-tests.sh sets
# lld; it links the seventy-odd sanitizer test executables in a fraction of
# the CPU time). Empty, the default, keeps the compiler's own, so the release
# program is linked as before.
set(QX_LINKER "" CACHE STRING "Linker for -fuse-ld= (lld, mold); empty for the compiler's own")

if(QX_LINKER)
  find_program(QX_LINKER_PROGRAM NAMES ld.${QX_LINKER} ${QX_LINKER})
  if(NOT QX_LINKER_PROGRAM)
    message(FATAL_ERROR "QX_LINKER=${QX_LINKER}: no ld.${QX_LINKER} on the path (scripts/setup-deps.sh installs lld)")
  endif()
  add_link_options(-fuse-ld=${QX_LINKER})
endif()

# Test sources compiled in batches (one translation unit a batch), for CI's
# builds: a batch reads GoogleTest, Boost and the engine's headers, and emits
# the inline code and templates they share, once for all its files. Off by
# default, so that a test source still compiles on its own. A test source
# whose file-local names clash with another's in the same folder is listed
# in cmake/QxUnitySkip.txt and compiled alone.
option(QX_UNITY_TESTS "Compile each test executable's sources in batches" OFF)
set(QX_UNITY_BATCH 8 CACHE STRING "Test sources a batch")
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/QxUnitySkip.txt QX_UNITY_SKIP REGEX "^[^#]")

# Options for the tests' own code alone (test sources, the test support
# library, the benchmarks), after the build's: CI compiles them with -Og,
# which takes two thirds of -O1's instrumented compile time and runs their
# loops over frames at about -O1's speed (-O0 runs them ten times slower),
# while the code under test keeps the build's optimisation. Linking, CI
# asks for a fixed-address executable that records only the shared
# libraries it uses (-no-pie -Wl,--as-needed): a test process then neither
# relocates millions of sanitizer records at start nor loads the video and
# window libraries it never calls, most of a short test's time.
set(QX_TEST_COMPILE_OPTIONS "" CACHE STRING "Compile options for test code (a list)")
set(QX_TEST_LINK_OPTIONS "" CACHE STRING "Link options for test executables (a list)")

# qx_test_code(<target>): the test compile options on a test library or
# executable's own sources.
function(qx_test_code target)
  if(QX_TEST_COMPILE_OPTIONS)
    target_compile_options(${target} PRIVATE ${QX_TEST_COMPILE_OPTIONS})
  endif()
endfunction()

# qx_unity_skip(<target>): the listed sources of <target> compiled alone.
function(qx_unity_skip target)
  get_target_property(srcs ${target} SOURCES)
  foreach(f ${srcs})
    if(NOT IS_ABSOLUTE "${f}")
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
    if(rel IN_LIST QX_UNITY_SKIP)
      set_source_files_properties(${f} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# qx_test_executable_options(<target> [NO_BATCHES]): the test compile and
# link options, and the batches where they are asked for (not for sources
# that each carry definitions of their own: NO_BATCHES).
function(qx_test_executable_options target)
  cmake_parse_arguments(A "NO_BATCHES" "" "" ${ARGN})
  qx_test_code(${target})
  if(QX_TEST_LINK_OPTIONS)
    target_link_options(${target} PRIVATE ${QX_TEST_LINK_OPTIONS})
  endif()
  if(NOT QX_UNITY_TESTS OR A_NO_BATCHES)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QX_UNITY_BATCH})
  qx_unity_skip(${target})
endfunction()
