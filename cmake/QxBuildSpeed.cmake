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

# The address and undefined-behaviour checkers' runtimes linked into each
# executable, for CI's sanitizer build, instead of loaded as shared
# libraries: every test is its own process, and a process that loads
# libasan.so and libubsan.so carries two copies of their common state,
# whose 12 MB of zero pages the leak check reads at exit, and binds their
# symbols at start. Linked in, the two share one copy (the leak check of a
# test process reads 8.6 MB less and 4,094 page faults become 2,684), and a
# test process takes 0.06 to 0.08 s less CPU time to start and end (0.24 to
# 0.18 s for a small game test executable, 0.60 to 0.52 s for one that
# links the whole game). The same runtime, instrumentation and options: what
# is checked and reported does not change, and the program's own global
# operator new and delete still take the place of the runtime's (weak)
# ones. Not for ThreadSanitizer: its archive's operator new and delete are
# strong and clash with the program's. Off by default, so that other builds
# link the shared runtimes as before.
option(QX_STATIC_SANITIZER_RUNTIME "Link the address and undefined-behaviour checkers' runtimes into executables" OFF)
# Clang links its checkers' runtimes into executables already.
if(QX_STATIC_SANITIZER_RUNTIME AND QX_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-static-libasan -static-libubsan)
endif()

# Clang links its thread checker's runtime into each executable, and the
# runtime's C++ part (operator new and delete, strong, whole-archive)
# clashes with the program's own (core/src/qx/OperatorNew.cpp); clang 14
# has no option to leave that part out, and the shared runtime crashes at
# start. The driver adds the C++ part only when it links C++, so under
# clang the thread checker's executables are linked by the same driver in
# its C mode, with the C++ standard library named at the end of the line:
# the runtime's plain part still intercepts malloc and free, which the
# program's operator new and delete call, and sees every allocation, lock
# and thread as before. The other builds link as they did.
if(QX_TSAN AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> --driver-mode=gcc <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
  set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_CXX_STANDARD_LIBRARIES} -lstdc++ -lm")
endif()

# The address checker's code for finding stack memory used after its
# function returned, left out of CI's sanitizer build: that check is off
# unless ASAN_OPTIONS turns it on (detect_stack_use_after_return, which
# CI's script leaves at its default, off), and clang 14 otherwise emits, in
# every function with a local whose address is taken (at -O0, nearly
# every one), a test of the option and the code for a second stack frame.
# Every check CI runs is the same; a batch of the layers' tests compiled in
# 4% less CPU time (27.2 against 28.4 s) into a 1.5% smaller object. Under
# clang only; off by default.
option(QX_ASAN_NO_STACK_AFTER_RETURN "Leave the address checker's stack-use-after-return code out (clang)" OFF)
if(QX_ASAN_NO_STACK_AFTER_RETURN AND QX_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize-address-use-after-return=never)
endif()

# The thread checker's test executables keep the program's own handle
# (dlopen with no file name) once opened and answer later opens of it with
# it, instead of letting the checker walk every loaded module again after
# each (cmake/QxProgramHandle.cpp says why): a test that starts and ends
# the game fifty times took 20% less CPU time. Every other dlopen and
# dlclose, and every check, is as before. Under clang only (its runtime is
# linked into each executable, with dlopen and dlclose weak); off by
# default.
option(QX_TEST_PROGRAM_HANDLE "Thread checker's test executables keep the program's own dlopen handle" OFF)
if(QX_TEST_PROGRAM_HANDLE AND QX_TSAN AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_library(qx_test_program_handle OBJECT ${CMAKE_CURRENT_LIST_DIR}/QxProgramHandle.cpp)
  target_compile_options(qx_test_program_handle PRIVATE -fno-sanitize=all)
endif()

# Test sources compiled in batches (one translation unit a batch), for CI's
# builds: a batch reads GoogleTest, Boost and the engine's headers, and emits
# the inline code and templates they share, once for all its files. Off by
# default, so that a test source still compiles on its own. A test source
# whose file-local names clash with another's in the same folder is listed
# in cmake/QxUnitySkip.txt and batched apart. The batch files name their
# sources by a path relative to themselves, so that a second clone's batches
# are the same bytes and the compiler cache finds them.
option(QX_UNITY_TESTS "Compile each test executable's sources in batches" OFF)
# Sixteen: a fifth less CPU time than eight, cold, on the largest test
# executables, with the largest compile under 1.5 GB (32 nears 1.6 GB and a
# whole executable passes 2 GB; the README has the figures).
set(QX_UNITY_BATCH 16 CACHE STRING "Test sources a batch")
# A line of the list with a path alone, or a path and "alone": the source
# compiles alone. A path and a tag: the source goes into batches of its
# executable's sources of the same tag, a series of its own beside the
# default batches (no two sources of one tag share a file-local name;
# scripts/unity-tags.py chooses the tags).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/QxUnitySkip.txt qx_unity_skip_lines REGEX "^[^#]")
set(QX_UNITY_SKIP)
foreach(line ${qx_unity_skip_lines})
  string(REGEX MATCH "^([^ ]+)( +([A-Za-z0-9]+))?" line_match "${line}")
  if(CMAKE_MATCH_3 AND NOT CMAKE_MATCH_3 STREQUAL "alone")
    set(QX_UNITY_TAG_${CMAKE_MATCH_1} ${CMAKE_MATCH_3})
  else()
    list(APPEND QX_UNITY_SKIP ${CMAKE_MATCH_1})
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/QxUnitySkip.txt)

# The libraries' sources compiled in batches too, for CI's builds (both
# compile every library, under different checkers): a batch parses the
# engine's, Boost's and Bullet's headers and emits the inline code and
# templates its files share once instead of once a file. A batch takes
# QX_UNITY_LIB_BATCH sources of one folder, in their order, so that moving
# a file to another folder changes the batches of those two folders only.
# Off by default: a library source still compiles on its own, and the
# program everyone else builds is compiled as before. A source whose
# file-local names (anonymous namespaces, statics, macros, file-scope
# using-directives) clash with another's of its folder is listed in
# cmake/QxUnityLibSkip.txt and compiled alone; the compiler then names the
# batch that failed ("In file included from .../<library>.batches/<folder>/
# batch_<n>.cpp"), whose lines name its sources.
#
# Most sources keep their log channels in an anonymous namespace under the
# same few names (g_Warn, g_Trace, ...): in a batch each file's own are
# renamed by a macro around its include (g_Warn of FogComponent.cpp becomes
# g_Warn_FogComponent), so that these files need not compile alone. The
# channels' texts, which name them, do not change.
option(QX_UNITY_LIBS "Compile each library's sources in batches of one folder's files" OFF)
# Sixteen for the libraries: measured cold on the game's library, 13% less
# CPU time than eight (641.8 against 736.7 s), its largest compile about the
# same (497 against 495 MB). The content tool's writers in batches of
# sixteen too: 10% less CPU time than eight (76.7 and 78.2 s against 85.0
# and 86.9 s, cold, side by side under the address checker), and the content
# it writes is the same bytes as with eight under both checkers (the trees
# compared file by file).
set(QX_UNITY_LIB_BATCH 16 CACHE STRING "Library sources a batch")
set(QX_UNITY_TOOL_BATCH 16 CACHE STRING "An executable's (the content tool's) sources a batch")
set(QX_UNITY_LIB_LOCALS g_Warn g_Trace g_Info g_Fatal)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/QxUnityLibSkip.txt QX_UNITY_LIB_SKIP REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/QxUnityLibSkip.txt)

# qx_library_batches(<target> <root>): the library's C++ sources below
# <root>, less the listed ones, compiled in batches of one folder's files,
# each batch in the place of its first file in the target's list. A
# folder's last batch may be smaller; a batch of one is the source itself.
function(qx_library_batches target root)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(type ${target} TYPE)
  set(batch_size ${QX_UNITY_LIB_BATCH})
  if(NOT type STREQUAL "STATIC_LIBRARY")
    set(batch_size ${QX_UNITY_TOOL_BATCH})
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.batches)
  set(folders)
  foreach(f ${srcs})
    # An executable's list holds generator expressions too (its objects of
    # other targets): they stay where they are.
    if(NOT IS_ABSOLUTE "${f}")
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
    file(RELATIVE_PATH in_root ${root} ${f})
    get_filename_component(rel_dir ${rel} DIRECTORY)
    if(NOT f MATCHES "\\.cpp$" OR in_root MATCHES "^\\.\\./" OR rel IN_LIST QX_UNITY_LIB_SKIP
        OR "${rel_dir}/" IN_LIST QX_UNITY_LIB_SKIP)
      continue()
    endif()
    get_filename_component(folder ${in_root} DIRECTORY)
    if(NOT folder)
      set(folder .)
    endif()
    if(NOT folder IN_LIST folders)
      list(APPEND folders ${folder})
      set(in_${folder})
    endif()
    list(APPEND in_${folder} ${f})
  endforeach()
  foreach(folder ${folders})
    set(chunk)
    set(index 0)
    foreach(f ${in_${folder}} "")
      if(f)
        list(APPEND chunk ${f})
      endif()
      list(LENGTH chunk count)
      if(count GREATER 1 AND (count EQUAL batch_size OR NOT f))
        set(out ${dir}/${folder}/batch_${index}.cpp)
        get_filename_component(out_dir ${out} DIRECTORY)
        set(includes "")
        foreach(c ${chunk})
          file(RELATIVE_PATH from_batch ${out_dir} ${c})
          get_filename_component(stem ${c} NAME_WE)
          string(MAKE_C_IDENTIFIER ${stem} stem)
          set(rename "")
          set(unrename "")
          foreach(n ${QX_UNITY_LIB_LOCALS})
            string(APPEND rename "#define ${n} ${n}_${stem}\n")
            string(APPEND unrename "#undef ${n}\n")
          endforeach()
          string(APPEND includes "${rename}#include \"${from_batch}\"\n${unrename}")
          set(batch_of_${c} "")
        endforeach()
        list(GET chunk 0 first)
        set(batch_of_${first} ${out})
        file(CONFIGURE OUTPUT ${out} @ONLY
          CONTENT "// Generated: ${count} library sources of one folder as one.\n${includes}")
        math(EXPR index "${index} + 1")
        set(chunk)
      endif()
    endforeach()
  endforeach()
  set(kept)
  foreach(f ${srcs})
    if(NOT DEFINED batch_of_${f})
      list(APPEND kept ${f})
    elseif(batch_of_${f})
      list(APPEND kept ${batch_of_${f}})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
endfunction()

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

# The C++ standard library linked into each test executable, for CI's
# sanitizer build, instead of loaded as a shared library: the checkers'
# instrumentation emits a type record for every function type and class it
# checks, and each record names one of the library's type descriptors, so a
# large test executable carried some 18,000 relocations against the shared
# library, which the loader applied at every start. Linked in, those
# addresses are fixed when the executable is linked. The library's symbols
# stay inside the executable (--exclude-libs): a shared library that needs
# the C++ library (Bullet, and those the GL and font libraries load) binds
# to its own shared copy as before, and the two copies never share state
# (type comparisons go by name, so casts over Bullet's classes hold; the
# program's operator new and delete, which the shared libraries still
# bind to, take and give blocks of the C library's malloc in both).
# Not for the thread checker's build, whose executables carry a few hundred
# such relocations (its empty runs took the same CPU time either way) and
# are linked in the driver's C mode, which takes no -static-libstdc++.
# Off by default: other builds link the shared library as before.
option(QX_TEST_STATIC_LIBSTDCXX "Link the C++ standard library into test executables" OFF)
if(QX_TEST_STATIC_LIBSTDCXX AND QX_TSAN)
  message(WARNING "QX_TEST_STATIC_LIBSTDCXX is for the sanitizer build; the thread checker's test executables link the shared C++ library")
  set(QX_TEST_STATIC_LIBSTDCXX OFF)
endif()

# The tests' own code compiled with one precompiled header of the system
# headers nearly every test source reads (GoogleTest, GoogleMock, Boost's
# pointers and functions, the standard containers), for CI's builds: each
# batch then loads them instead of parsing them. One header serves every
# test target: they are compiled with the same options, less SDL2's
# -D_REENTRANT in some and a few definitions of the tests' own, and those
# headers read none of them (their preprocessed text is the same bytes
# with and without -D_REENTRANT, under both compilers). The header is made
# once, by qx_test_pch_target() (called once GoogleTest is found), without
# a timestamp under clang, and the compiler cache is told how to cache its
# users (its sloppiness for precompiled headers, on the test targets
# alone; no source reads __DATE__ or __TIME__). Off by default: a test
# source still compiles with what it includes itself. Clang only: GCC
# refuses a header made without a macro the source defines (SDL2's
# -D_REENTRANT) whether or not the header reads it, and under the thread
# checker a batch compiled with one took the same time as without
# (12.6 to 13.1 s of CPU against 12.9 to 14.6 s, its header 6.5 s).
option(QX_TEST_PCH "Compile the tests' own code with one precompiled header of common system headers (clang)" OFF)
if(QX_TEST_PCH AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(WARNING "QX_TEST_PCH is for clang; ${CMAKE_CXX_COMPILER_ID} compiles the tests without it")
  set(QX_TEST_PCH OFF)
endif()
set(QX_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h>
  <boost/shared_ptr.hpp> <boost/make_shared.hpp> <boost/weak_ptr.hpp> <boost/function.hpp>
  <boost/intrusive_ptr.hpp>
  <algorithm> <atomic> <cmath> <cstdint> <cstring> <functional> <limits> <map> <memory>
  <mutex> <set> <sstream> <string> <thread> <vector>)

# The compiler cache run with the sloppiness precompiled headers need.
function(qx_test_pch_launcher target)
  if(CCACHE_PROGRAM)
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
      env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
  endif()
endfunction()

function(qx_test_pch_target)
  if(NOT QX_TEST_PCH)
    return()
  endif()
  add_library(qx_test_pch OBJECT ${QX_EMPTY_SOURCE})
  target_link_libraries(qx_test_pch PRIVATE GTest::gtest GTest::gmock Boost::boost Threads::Threads)
  if(QX_TEST_COMPILE_OPTIONS)
    target_compile_options(qx_test_pch PRIVATE ${QX_TEST_COMPILE_OPTIONS})
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(qx_test_pch PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  target_precompile_headers(qx_test_pch PRIVATE ${QX_TEST_PCH_HEADERS})
  # The header itself is never taken from the compiler cache: its bytes
  # name the folder it was made in, and clang reads that folder's header
  # again wherever it is used, so a header cached from a clone elsewhere
  # fails once that clone is gone. Making it takes a few seconds.
  set_property(TARGET qx_test_pch PROPERTY CXX_COMPILER_LAUNCHER "")
  # Named so that the users' compile lines are the same in a clone in
  # another folder: the users name the precompiled header by a
  # plain driver option (not behind -Xclang, as CMake names it for clang),
  # whose path the compiler cache writes relative to the top of the tree;
  # it is made from its header named by a path relative to the build
  # folder, where every compile runs, and records it so. (The driver's own
  # -include would take the header's earlier precompiled form in its
  # place.) In the caller's scope, the top folder's, which the others
  # inherit.
  file(RELATIVE_PATH header ${CMAKE_BINARY_DIR}
    ${CMAKE_BINARY_DIR}/CMakeFiles/qx_test_pch.dir/cmake_pch.hxx)
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include-pch <PCH_FILE> PARENT_SCOPE)
  set(CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH -Xclang -emit-pch -Xclang -include -Xclang ${header} -x c++-header
    PARENT_SCOPE)
endfunction()

# The libraries' and the tools' own sources compiled with one precompiled
# header of the system headers most of them read (the standard library's,
# Boost's pointers, functions and binders), for CI's builds under clang:
# each batch, and each source compiled alone, then loads them instead of
# parsing them (measured cold under the checkers on 15 shared cores: the
# libraries' compiles 954 to 988 s of CPU without it, 720 with it; the
# tools' 145 to 149, 118). The code is the same: of the 276 library and
# tool objects, 272 held the same functions with the same instructions as
# without it (the order of their constants aside), and 4 one standard
# library template each (a string built from a range of chars, a vector's
# range insert) with other registers; the sample content written was the
# same bytes. Not Bullet's headers: they include <math.h> and <stdlib.h>,
# whose C++ forms declare the float overloads of sin, pow and the rest in
# the global namespace, so that a source that calls ::sin on a float would
# call sinf instead. Its own header, not the
# tests': it is made with the libraries' options (-O1 defines __OPTIMIZE__,
# which the tests' -O0 does not, and clang refuses a header made without
# it). Every library and tool is compiled with the same options, less
# SDL2's -D_REENTRANT in some and one source's paths, which these headers
# do not read. Made in a folder of its own (cmake/QxLibPch), so that its
# compile line names its header by a path relative to the build folder, as
# the tests' does. Not under GCC, for the reason the tests' header gives.
# Off by default: a source still compiles with what it includes itself, and
# the program is built as before. Not sanitizer-specific: any clang build
# of CI's may turn it on.
option(QX_LIB_PCH "Compile the libraries and tools with one precompiled header of common system headers (clang)" OFF)
if(QX_LIB_PCH AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(WARNING "QX_LIB_PCH is for clang; ${CMAKE_CXX_COMPILER_ID} compiles the libraries without it")
  set(QX_LIB_PCH OFF)
endif()
set(QX_LIB_PCH_HEADERS
  <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <cmath> <limits> <utility>
  <algorithm> <atomic> <functional> <map> <memory> <mutex> <string> <vector>
  <boost/shared_ptr.hpp> <boost/make_shared.hpp> <boost/weak_ptr.hpp> <boost/intrusive_ptr.hpp>
  <boost/function.hpp> <boost/bind/bind.hpp>)
set(QX_LIB_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/QxLibPch)

# Called once, in the top folder, before the libraries are defined.
function(qx_lib_pch_target)
  if(NOT QX_LIB_PCH)
    return()
  endif()
  add_subdirectory(${QX_LIB_PCH_DIR} ${CMAKE_BINARY_DIR}/qx_lib_pch)
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include-pch <PCH_FILE> PARENT_SCOPE)
endfunction()

# qx_lib_code(<target>): the libraries' precompiled header on a library or
# tool's sources (not the test support libraries': they are the tests' own
# code, with the tests' options).
function(qx_lib_code target)
  if(QX_LIB_PCH)
    target_precompile_headers(${target} REUSE_FROM qx_lib_pch)
    qx_test_pch_launcher(${target})
  endif()
endfunction()

# qx_test_code(<target>): the test compile options on a test library or
# executable's own sources, and the tests' precompiled header.
function(qx_test_code target)
  if(QX_TEST_COMPILE_OPTIONS)
    target_compile_options(${target} PRIVATE ${QX_TEST_COMPILE_OPTIONS})
  endif()
  if(QX_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM qx_test_pch)
    qx_test_pch_launcher(${target})
  endif()
  qx_test_optimised_sources(${target})
endfunction()

# qx_test_batches(<target> [RENAME <name>...]): the target's test sources,
# less the listed ones, compiled QX_UNITY_BATCH at a time in their order,
# each batch a generated source that includes them and takes their place in
# the target (a source's own properties are its folder's, shared with other
# targets, so the target's list is what changes). RENAME: file-local names
# that every source of the target defines alike (the fuzz targets' entry
# function and reader), renamed in a batch by a macro around each source's
# include (ReadInput of PNGFuzz.cpp becomes ReadInput_PNGFuzz), as the
# libraries' log channels are.
function(qx_test_batches target)
  cmake_parse_arguments(A "" "" "RENAME" ${ARGN})
  get_target_property(srcs ${target} SOURCES)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.batches)
  set(kept)
  set(untagged)
  set(tags)
  foreach(f ${srcs})
    if(NOT IS_ABSOLUTE "${f}" OR NOT f MATCHES "\\.cpp$")
      list(APPEND kept ${f})
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
    if(rel IN_LIST QX_UNITY_SKIP)
      list(APPEND kept ${f})
    elseif(DEFINED QX_UNITY_TAG_${rel})
      set(tag ${QX_UNITY_TAG_${rel}})
      if(NOT tag IN_LIST tags)
        list(APPEND tags ${tag})
        set(tagged_${tag})
      endif()
      list(APPEND tagged_${tag} ${f})
    else()
      list(APPEND untagged ${f})
    endif()
  endforeach()
  # The untagged sources' batches keep their names (batch_<n>), so that
  # tagging a source renames no other batch.
  set(batches)
  set(series "untagged")
  foreach(tag ${tags})
    list(APPEND series "tagged_${tag}")
  endforeach()
  foreach(list_name ${series})
    if(list_name STREQUAL "untagged")
      set(prefix batch_)
    else()
      string(REPLACE "tagged_" "" tag ${list_name})
      set(prefix batch_${tag}_)
    endif()
    set(batch "")
    set(count 0)
    set(index 0)
    foreach(f ${${list_name}} "")
      if(f)
        file(RELATIVE_PATH from_batch ${dir} ${f})
        get_filename_component(stem ${f} NAME_WE)
        string(MAKE_C_IDENTIFIER ${stem} stem)
        foreach(n ${A_RENAME})
          string(APPEND batch "#define ${n} ${n}_${stem}\n")
        endforeach()
        string(APPEND batch "#include \"${from_batch}\"\n")
        foreach(n ${A_RENAME})
          string(APPEND batch "#undef ${n}\n")
        endforeach()
        math(EXPR count "${count} + 1")
      endif()
      if(count GREATER 0 AND (count EQUAL QX_UNITY_BATCH OR NOT f))
        set(out ${dir}/${prefix}${index}.cpp)
        file(CONFIGURE OUTPUT ${out} CONTENT "// Generated: ${count} test sources as one.\n${batch}" @ONLY)
        list(APPEND batches ${out})
        math(EXPR index "${index} + 1")
        set(batch "")
        set(count 0)
      endif()
    endforeach()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
endfunction()

# The window, web and movie libraries loaded by a test process with its
# first call into them instead of at start, for CI's builds: SDL2 and
# libcurl bring some seventy more shared libraries between them (sound
# servers, X, Wayland, TLS, Kerberos, LDAP), FFmpeg (which the movie tests
# link to write their movies) over a hundred, which the loader maps and
# binds and the address checker's start and leak check read through in
# every test process, while only the window, audio, web and movie tests
# call them. Each test executable links a stub of each library's exported
# functions (cmake/QxLazyLibrary.cpp.in, generated from the library's own
# symbol table) in its place; a stub opens the library, as the loader
# would have, on its first call. With --as-needed (QX_TEST_LINK_OPTIONS)
# the executable then records none of them (a library whose data the code
# reads stays recorded, and its stubs then find it loaded). The same
# libraries and the same code run: what is checked and reported does not
# change. The image, font, digest, GL, SQLite and XML libraries are loaded
# so too: most tests call none of them, and each library a process maps
# costs its start, its leak check and its thread checker's set-up (an
# empty run of the car tests maps 7 libraries instead of 25, and takes
# 10 to 12% less CPU time under the address checker, 13 to 18% less under
# the thread checker). Off by default: the program and other builds link
# them as before.
option(QX_TEST_LAZY_LIBRARIES "Test executables load SDL2, libcurl, FFmpeg and the other optional libraries with their first call" OFF)

# qx_test_lazy_libraries(<prefix>...): the stubs of the libraries that
# pkg_check_modules found under these prefixes (their <prefix>_LINK_LIBRARIES),
# as one object library for the test executables (qx_test_executable_options)
# defined after it. Each folder calls it for the libraries it finds (a
# library found again under another prefix keeps its first stubs).
#
# VARIABLES <definition>...: definitions (without their ';') in the stubs of the variables of
# these libraries that the code reads (which would keep a library recorded),
# with the values the library gives them. The program's definition then
# stands in for the library's: the library, once loaded, uses it (as it
# would a copy the loader made of it), and the code reads the same value.
function(qx_test_lazy_libraries)
  cmake_parse_arguments(A "" "" "VARIABLES" ${ARGN})
  if(NOT QX_TEST_LAZY_LIBRARIES)
    return()
  endif()
  set(QX_LAZY_VARIABLES "")
  string(ASCII 59 semicolon)
  foreach(definition ${A_VARIABLES})
    string(APPEND QX_LAZY_VARIABLES "${definition}${semicolon}\n")
  endforeach()
  get_property(done GLOBAL PROPERTY QX_TEST_LAZY_SONAMES)
  get_property(targets GLOBAL PROPERTY QX_TEST_LAZY_TARGETS)
  # The stubs' jumps and the binder's saving of the argument registers are
  # x86-64 code.
  if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    message(WARNING "QX_TEST_LAZY_LIBRARIES is for x86-64; the test executables link the libraries as before")
    return()
  endif()
  set(sources)
  foreach(prefix ${A_UNPARSED_ARGUMENTS})
    foreach(file ${${prefix}_LINK_LIBRARIES})
      get_filename_component(real ${file} REALPATH)
      execute_process(COMMAND ${CMAKE_READELF} -d ${real} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
      if(failed OR NOT dynamic MATCHES "\\(SONAME\\)[^[]*\\[([^]]+)\\]")
        message(FATAL_ERROR "QX_TEST_LAZY_LIBRARIES: no soname in ${real}")
      endif()
      set(QX_LAZY_SONAME ${CMAKE_MATCH_1})
      if(QX_LAZY_SONAME IN_LIST done)
        continue()
      endif()
      list(APPEND done ${QX_LAZY_SONAME})
      execute_process(COMMAND ${CMAKE_NM} -D --defined-only --format=posix ${real}
        OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "QX_TEST_LAZY_LIBRARIES: ${CMAKE_NM} cannot read ${real}")
      endif()
      string(MAKE_C_IDENTIFIER ${QX_LAZY_SONAME} QX_LAZY_ID)
      set(QX_LAZY_FILE ${QX_LAZY_SONAME})
      set(QX_LAZY_NAMES "")
      set(QX_LAZY_OFFSETS "")
      set(QX_LAZY_STUBS "")
      set(index 0)
      set(offset 0)
      string(REPLACE "\n" ";" symbols "${symbols}")
      foreach(line ${symbols})
        # Functions only (text, weak, indirect), their default version; the
        # loader's own entry points stay out.
        if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(@@[^ ]+)? [TWi] ")
          continue()
        endif()
        set(name ${CMAKE_MATCH_1})
        if(name STREQUAL "_init" OR name STREQUAL "_fini")
          continue()
        endif()
        string(APPEND QX_LAZY_NAMES "    \"${name}\\0\"\n")
        string(APPEND QX_LAZY_OFFSETS "    ${offset},\n")
        string(LENGTH "${name}" length)
        math(EXPR offset "${offset} + ${length} + 1")
        string(APPEND QX_LAZY_STUBS "    \"  .globl ${name}\\n  .type ${name}, @function\\n  .p2align 4\\n${name}:\\n"
          "  movl $${index}, %r11d\\n  jmp *qx_lazy_${QX_LAZY_ID}_slots+${index}*8(%rip)\\n  .size ${name}, .-${name}\\n\"\n")
        math(EXPR index "${index} + 1")
      endforeach()
      set(QX_LAZY_COUNT ${index})
      set(out ${CMAKE_BINARY_DIR}/lazy-libraries/${QX_LAZY_ID}.cpp)
      configure_file(${CMAKE_SOURCE_DIR}/cmake/QxLazyLibrary.cpp.in ${out} @ONLY)
      list(APPEND sources ${out})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${real})
    endforeach()
  endforeach()
  set_property(GLOBAL PROPERTY QX_TEST_LAZY_SONAMES ${done})
  if(NOT sources)
    return()
  endif()
  list(LENGTH targets index)
  set(target qx_test_lazy_libraries_${index})
  add_library(${target} OBJECT ${sources})
  # The stubs stand in for the loader's binding, which no checker sees
  # either: compiled without the checkers, their thousands of names are
  # not globals the address checker registers at start and the leak check
  # reads at exit (as instrumented globals, the stubs of libcrypto alone
  # held 0.4 MB of the checker's descriptors in each test executable).
  if(QX_SANITIZE OR QX_TSAN)
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
  endif()
  set_property(GLOBAL APPEND PROPERTY QX_TEST_LAZY_TARGETS ${target})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/QxLazyLibrary.cpp.in)
endfunction()

# qx_test_executable_options(<target> [NO_BATCHES] [RENAME <name>...]): the
# test compile and link options, and the batches where they are asked for
# (not for sources that each carry definitions of their own: NO_BATCHES;
# RENAME as for qx_test_batches).
function(qx_test_executable_options target)
  cmake_parse_arguments(A "NO_BATCHES" "" "RENAME" ${ARGN})
  qx_test_code(${target})
  get_property(lazy GLOBAL PROPERTY QX_TEST_LAZY_TARGETS)
  foreach(stubs ${lazy})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${stubs}>)
  endforeach()
  if(TARGET qx_test_program_handle)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:qx_test_program_handle>)
  endif()
  if(QX_TEST_LINK_OPTIONS)
    target_link_options(${target} PRIVATE ${QX_TEST_LINK_OPTIONS})
  endif()
  if(QX_TEST_STATIC_LIBSTDCXX)
    target_link_options(${target} PRIVATE -static-libstdc++ -Wl,--exclude-libs,libstdc++.a)
  endif()
  if(NOT QX_UNITY_TESTS OR A_NO_BATCHES)
    return()
  endif()
  qx_test_batches(${target} RENAME ${A_RENAME})
endfunction()

# Test code whose loops carry long tests, compiled at the libraries'
# optimisation level where the tests' own code has options of its own
# (QX_TEST_COMPILE_OPTIONS, -O0 in CI's clang builds): the byte builders
# the fuzz replays rebuild their fixed files with for every truncated
# input (a section's checksum, its little-endian fields one byte at a
# time), which at -O0 call the vector's members for each byte. The same
# code and checks, at the code under test's speed. Each such source is
# compiled on its own, without the tests' precompiled header (it is made
# at -O0, and clang refuses it at -O1): listed here are only sources that
# compile alone already, outside any batch, whose runs save more than the
# second or so of compile time each one adds (the two builders: 1.7 s more
# to compile under the address checker, 0.2 s under the thread checker;
# the game's fuzz replays 3.7 s less to run).
set(QX_TEST_OPTIMISED_SOURCES
  core/tests/support/SbBuilder.cpp
  core/tests/support/SbObjectBuilder.cpp)

# qx_test_optimise_sources(<target> <source>...): the sources of <target>
# compiled at the build's own optimisation level, without the tests'
# precompiled header, where the tests' own code has options of its own.
function(qx_test_optimise_sources target)
  if(NOT TARGET ${target} OR NOT QX_TEST_COMPILE_OPTIONS)
    return()
  endif()
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  string(REGEX MATCHALL "-O[0-3gsz]?" levels "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  list(POP_BACK levels level)
  if(NOT level)
    return()
  endif()
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
    PROPERTIES COMPILE_OPTIONS ${level} SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# qx_test_optimised_sources(<target>): those of QX_TEST_OPTIMISED_SOURCES
# that <target> compiles itself.
function(qx_test_optimised_sources target)
  get_target_property(srcs ${target} SOURCES)
  set(chosen)
  foreach(rel ${QX_TEST_OPTIMISED_SOURCES})
    if(${CMAKE_SOURCE_DIR}/${rel} IN_LIST srcs)
      list(APPEND chosen ${CMAKE_SOURCE_DIR}/${rel})
    endif()
  endforeach()
  if(chosen)
    qx_test_optimise_sources(${target} ${chosen})
  endif()
endfunction()
