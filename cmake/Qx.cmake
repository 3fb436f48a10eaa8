# Build helpers shared by every layer.
#
# Sources are gathered by folder so that adding a file to an area needs no
# edit here; each layer is one static library and the link graph between them
# is the layering (the engine under core/ never sees app/).

# The virtual X server the window tests run under (xvfb-run's own screen,
# which -s replaces), without a reset when its last client leaves: at each
# reset the server signals (SIGUSR1) the process that started it, by the
# number it had at start, and after the last test's xvfb-run has exited
# that number can already belong to another test process, which the signal
# ends (seen once in a full run: a test killed by SIGUSR1 at 0.01 s as
# the window route ended).
set(QX_XVFB_SERVER_ARGS "-screen 0 1280x1024x24 -noreset")

set(QX_EMPTY_SOURCE ${CMAKE_CURRENT_LIST_DIR}/empty.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/QxBuildSpeed.cmake)

# qx_library(<name> ROOT <dir> [DIRS <dir>...] [EXCLUDE <dir>...]
#            [FILES <file>...] [EXCLUDE_FILES <file>...] [DEPS <target>...])
# Every .cpp below each of DIRS (recursively, relative to ROOT) except below
# EXCLUDE, less EXCLUDE_FILES, plus FILES (paths relative to ROOT; a name
# ending in "/*" takes that folder's own sources, not its subfolders'). Two
# layers that share a folder are told apart by these file lists.
function(qx_library name)
  cmake_parse_arguments(A "" "ROOT" "DIRS;EXCLUDE;FILES;EXCLUDE_FILES;DEPS;INCLUDES" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${A_ROOT}/${d}/*.cpp ${A_ROOT}/${d}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  foreach(x ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${A_ROOT}/${x}/")
  endforeach()
  foreach(f ${A_FILES})
    if(f MATCHES "/\\*$")
      string(REGEX REPLACE "/\\*$" "" fd "${f}")
      file(GLOB found CONFIGURE_DEPENDS ${A_ROOT}/${fd}/*.cpp ${A_ROOT}/${fd}/*.c)
      list(APPEND srcs ${found})
    else()
      list(APPEND srcs ${A_ROOT}/${f})
    endif()
  endforeach()
  foreach(f ${A_EXCLUDE_FILES})
    list(REMOVE_ITEM srcs ${A_ROOT}/${f})
  endforeach()
  list(REMOVE_DUPLICATES srcs)
  add_library(${name} STATIC ${QX_EMPTY_SOURCE} ${srcs})
  if(QX_UNITY_LIBS)
    qx_library_batches(${name} ${A_ROOT})
  endif()
  target_include_directories(${name} PUBLIC ${A_ROOT} ${A_INCLUDES})
  target_link_libraries(${name} PUBLIC ${A_DEPS} Boost::boost Threads::Threads)
  # A library whose root is a tests folder is the tests' own code.
  if(NOT A_ROOT MATCHES "/tests$")
    qx_lib_code(${name})
  endif()
endfunction()

# The allocation entry points (global operator new/delete) go into every
# binary as objects, not through an archive, so the linker cannot skip them.
function(qx_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES} $<TARGET_OBJECTS:qx_new>)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

# qx_executable_file(<out> <target>): where the target's executable is
# built (its folder in the build tree and its name).
function(qx_executable_file out target)
  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    get_target_property(dir ${target} BINARY_DIR)
  endif()
  get_target_property(file_name ${target} OUTPUT_NAME)
  if(NOT file_name)
    set(file_name ${target})
  endif()
  set(${out} ${dir}/${file_name} PARENT_SCOPE)
endfunction()

# qx_path_from_executable(<out> <target> <path>): the path relative to the
# folder the target's executable is built in. Tests are given the built
# files they run or read so, and find them from their own executable's
# folder (core/tests/support/BesideExecutable.h): a compile line that named
# the build folder would differ in a clone elsewhere, and the compiler
# cache would miss it there.
function(qx_path_from_executable out target path)
  qx_executable_file(exe ${target})
  get_filename_component(dir ${exe} DIRECTORY)
  file(RELATIVE_PATH rel ${dir} ${path})
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

# qx_test_folders(<root> DEPS <target>... [JOIN <folder>...])
# One GoogleTest executable per folder under <root> that holds test sources,
# named after the folder (core/tests/qx/log -> qx_log_tests). JOIN names
# folders (below <root>) whose tests go into their parent folder's
# executable instead, with the parent on the include path: the tests of an
# area's sub-folders, kept beside their code, share the area's rigs.
function(qx_test_folders root)
  cmake_parse_arguments(A "" "PREFIX" "DEPS;EXCLUDE;JOIN" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${root}/*.cpp)
  foreach(x ${A_EXCLUDE})
    list(FILTER all EXCLUDE REGEX "^${root}/${x}/")
  endforeach()
  set(dirs)
  foreach(f ${all})
    get_filename_component(d ${f} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d ${dirs})
    file(RELATIVE_PATH rel ${root} ${d})
    if(rel MATCHES "^support(/|$)" OR rel IN_LIST A_JOIN)
      continue()
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
    set(joined FALSE)
    foreach(j ${A_JOIN})
      get_filename_component(parent ${j} DIRECTORY)
      if(parent STREQUAL rel)
        file(GLOB more CONFIGURE_DEPENDS ${root}/${j}/*.cpp)
        list(APPEND srcs ${more})
        set(joined TRUE)
      endif()
    endforeach()
    set(tname "${A_PREFIX}${rel}")
    string(REGEX REPLACE "/$" "" tname "${tname}")
    string(REPLACE "/" "_" tname "${tname}")
    set(tname ${tname}_tests)
    set(labels unit)
    if(tname IN_LIST QX_THREADED_TEST_TARGETS)
      set(labels threaded)
    elseif(QX_THREADED_TESTS_ONLY)
      continue()
    endif()
    qx_executable(${tname} SOURCES ${srcs} DEPS ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(joined)
      target_include_directories(${tname} PRIVATE ${d})
    endif()
    qx_test_executable_options(${tname})
    # The engine's strings and byte vectors by the libraries' copies of
    # their templates, not the tests' unoptimised ones (core/tests/instances
    # says why).
    if(COMMAND qx_optimised_instances)
      qx_optimised_instances(${tname} ${CMAKE_SOURCE_DIR}/core/tests/instances/EngineInstances.cpp)
    endif()
    # GCC 12's sanitizer runtime takes some dynamic TLS blocks (Mesa's) for
    # an old glibc layout and its leak check crashes at exit on the bogus
    # range it reads, after the test has passed; a later runtime fixes it.
    # The headless game runs (a lap of the oval is 1800 frames) take about a
    # minute under the address checker on a quiet machine, but over five
    # minutes beside a full parallel test run on a busy one; the thread
    # checker runs them several times slower, and a busy two-core machine
    # slower still. The timeout only guards against a hang. The game's own
    # tests hold the early-end tables, fifty start-ups and ends a row, each
    # run bounded on its own: twice the time, for the thread checker on a
    # busy two-core machine.
    set(test_timeout 900)
    if(tname STREQUAL "app_zarn_tests")
      set(test_timeout 1800)
    endif()
    gtest_discover_tests(${tname} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${test_timeout} LABELS ${labels}
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append:,intercept_tls_get_addr=0")
  endforeach()
endfunction()

# qx_fuzz_folder(<dir> REPLAY <test name> DEPS <target>... [SOURCES <file>...]
#                [INCLUDES <dir>...] [TESTS <file>...])
# Every <dir>/*Fuzz.cpp is one reader's fuzz target (core/fuzz/support/
# FuzzTarget.h). Under QX_FUZZ each becomes a libFuzzer executable named
# after its file (core/fuzz/DatabaseFuzz.cpp -> fuzz_database; see
# scripts/fuzz.sh). In the ordinary test build they all go into one replay
# test instead, each entry function renamed so that they can share it.
# SOURCES: byte builders kept beside other tests that the seeds need, found
# through INCLUDES. TESTS: tests of the fuzzing support, for the replay test.
set(QX_FUZZ_SUPPORT ${CMAKE_CURRENT_LIST_DIR}/../core/fuzz/support)
function(qx_fuzz_folder dir)
  cmake_parse_arguments(A "" "REPLAY" "DEPS;SOURCES;INCLUDES;TESTS" ${ARGN})
  file(GLOB targets CONFIGURE_DEPENDS ${dir}/*Fuzz.cpp)
  set(support ${QX_FUZZ_SUPPORT}/FuzzTarget.cpp ${QX_FUZZ_SUPPORT}/Checksums.cpp ${A_SOURCES})
  if(QX_FUZZ)
    foreach(f ${targets})
      get_filename_component(stem ${f} NAME_WE)
      string(REGEX REPLACE "Fuzz$" "" reader ${stem})
      string(TOLOWER ${reader} reader)
      qx_executable(fuzz_${reader} SOURCES ${f} ${support} ${QX_FUZZ_SUPPORT}/FuzzMain.cpp DEPS ${A_DEPS})
      target_include_directories(fuzz_${reader} PRIVATE ${QX_FUZZ_SUPPORT}/../.. ${A_INCLUDES})
      target_link_options(fuzz_${reader} PRIVATE -fsanitize=fuzzer)
    endforeach()
  elseif(QX_BUILD_TESTS AND NOT QX_THREADED_TESTS_ONLY AND targets)
    foreach(f ${targets})
      get_filename_component(stem ${f} NAME_WE)
      set_source_files_properties(${f} PROPERTIES COMPILE_DEFINITIONS LLVMFuzzerTestOneInput=QxFuzzEntry${stem})
    endforeach()
    qx_executable(${A_REPLAY} SOURCES ${targets} ${support} ${QX_FUZZ_SUPPORT}/ReplayTest.cpp ${A_TESTS}
      DEPS ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${A_REPLAY} PRIVATE ${QX_FUZZ_SUPPORT}/../.. ${A_INCLUDES})
    # In batches (QX_UNITY_TESTS) each target's entry function, reader and
    # registration, and the helpers most targets name alike, are renamed
    # by the batch instead; targets whose other file-local names clash are
    # batched apart by their tags (cmake/QxUnitySkip.txt).
    qx_test_executable_options(${A_REPLAY}
      RENAME LLVMFuzzerTestOneInput ReadInput qxFuzzRegistration ReadAsItCame Require)
    gtest_discover_tests(${A_REPLAY} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 LABELS unit
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append:,intercept_tls_get_addr=0")
  endif()
endfunction()
