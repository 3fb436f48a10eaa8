#!/usr/bin/env bash
# Sets up, checks the layer walls and the docs (README.md within 10 KB,
# the commands and links it names present), builds with warnings as errors under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test, then
# builds the tests of threaded code under ThreadSanitizer and runs those.
# Each phase ends with a line of its wall time and the CPU time (user+sys)
# its commands took, and the run with the totals: on a machine of N cores
# the CPU time over N is about what the run takes there.
set -euo pipefail
cd "$(dirname "$0")/.."

# CPU_NOW: the children's user+sys seconds so far, from bash's own
# accounting. The builtin must run in this shell, not in a pipe or a command
# substitution, which would see a subshell's children.
TIMES_FILE=$(mktemp)
trap 'rm -f "$TIMES_FILE"' EXIT
cpu_seconds() {
  times > "$TIMES_FILE"
  CPU_NOW=$(awk 'NR == 2 {
    t = 0
    for (i = 1; i <= 2; i++) { split($i, a, "m"); t += a[1] * 60 + a[2] }
    printf "%.0f", t }' "$TIMES_FILE")
}
RUN_START=$SECONDS
PHASE_START=$SECONDS
PHASE_CPU=0
phase_done() {
  cpu_seconds
  echo "run-tests: phase '$1': $((SECONDS - PHASE_START)) s wall, $((CPU_NOW - PHASE_CPU)) s cpu"
  PHASE_START=$SECONDS
  PHASE_CPU=$CPU_NOW
}

# The tests' copies of the sample content are hard links to the files of
# the tree the build wrote (app/tests/zarn/SampleContentTool.h): a test that
# wrote into a file of its copy would change the content under every later
# test. Each test phase must leave the tree as it found it: no file newer
# than its stamp, the same modes and the same bytes.
content_listing() {
  [ -d "$1/tools/sample-content" ] || return 0
  (cd "$1/tools/sample-content" && find . -printf '%m %p\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}
content_unchanged() {
  local tree=$1/tools/sample-content newer
  [ -d "$tree" ] || return 0
  newer=$(find "$tree" -newer "$tree.stamp")
  if [ -n "$newer" ] || [ "$(content_listing "$1")" != "$2" ]; then
    echo "run-tests: a test changed the sample content tree $tree, which every test's copy links to:" >&2
    diff <(echo "$2") <(content_listing "$1") >&2 || true
    [ -z "$newer" ] || echo "written after its stamp: $newer" >&2
    exit 1
  fi
}

bash scripts/setup-deps.sh
phase_done setup

bash scripts/check-layers.sh
bash scripts/check-docs.sh
phase_done "layer and docs check"

BUILD=${BUILD_DIR:-build/ci}
TSAN_BUILD=${TSAN_BUILD_DIR:-build/tsan}
JOBS=$(nproc)
# Two tests more than cores: the game's whole-program tests spend much of
# their time waiting (the start-up task's delay, the window's 60 Hz pacing,
# the threads' hand-overs), and a core one leaves idle is another's. On two
# cores a sample of the tests took 57 s with four jobs and 98 to 108 s with
# two, in the same CPU time (the README has the figures). TEST_JOBS sets it.
TEST_JOBS=${TEST_JOBS:-$((JOBS + 2))}
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$PWD"
# Both builds link with lld (cmake/QxBuildSpeed.cmake), which takes under
# half the default linker's time on the large test executables. Neither
# build carries debug information (-g0): the checkers' reports name the
# functions of a stack from the symbol table, and a failing test is run
# again with lines in a build of its own (QX_CI_DEBUG=-g1 gives this one
# line tables). Under clang with the checkers, line tables took 8 to 13% of
# a compile's CPU time (a batch of the game's library 19.4 against 17.9 s,
# a batch of its car tests 16.8 against 14.4 s). In both, the tests' own
# code is compiled apart from the code under test (-O0 under clang, -Og
# under GCC: about -O0's compile time, about -O1's speed) and in batches
# of a folder's sources, and the test executables are
# linked at a fixed address with only the shared libraries they call
# (cmake/QxBuildSpeed.cmake says why); the code under test keeps -O1.
# Each test executable's sources go into batches of 32 (the build's own
# default is sixteen): fewer, larger batches emit the headers' shared inline
# code and templates fewer times (the README has the figures).
# The libraries' sources are compiled in batches of a folder's files too,
# with their own flags. In the sanitizer build each executable carries the
# checkers' runtimes instead of loading them (the same checks; a test
# process starts and ends in less CPU time), and the test executables carry
# the C++ standard library too (the checkers' type records then need no
# relocation at start). In both, a test process loads
# SDL2, libcurl, FFmpeg, the image, font, digest, GL, SQLite and XML
# libraries, and the many libraries they bring, with its first call into
# them rather than at start (cmake/QxBuildSpeed.cmake).
TEST_SPEED=(-DQX_UNITY_TESTS=ON -DQX_UNITY_BATCH=32 -DQX_UNITY_LIBS=ON -DQX_TEST_COMPILE_OPTIONS=-Og
  "-DQX_TEST_LINK_OPTIONS=-no-pie;-Wl,--as-needed" -DQX_STATIC_SANITIZER_RUNTIME=ON -DQX_TEST_LAZY_LIBRARIES=ON)

# The sanitizer build's compiler: clang (the default), which compiles it in
# about 40% less CPU time than GCC with the tests' own code at -O0 (clang's
# -Og is its -O1), or GCC with QX_CI_COMPILER=gcc (the tests' code at
# -Og). Under clang the
# tests' own code reads the system headers nearly every test source
# includes (GoogleTest, Boost, the standard library's) from one
# precompiled header (-DQX_TEST_PCH=ON, which also gives the compiler
# cache the settings it needs for it; cmake/QxBuildSpeed.cmake says why
# not under GCC), and the libraries and tools read the standard library's
# and Boost's common headers from one of their own (-DQX_LIB_PCH=ON).
# Under clang the code for the stack-use-after-return check, which these
# options leave off, is not compiled in (-DQX_ASAN_NO_STACK_AFTER_RETURN=ON).
CI_COMPILER=${QX_CI_COMPILER:-clang}
case "$CI_COMPILER" in
  clang) SAN_CC=clang SAN_CXX=clang++
    SAN_TEST_CODE=(-DQX_TEST_COMPILE_OPTIONS=-O0 -DQX_TEST_PCH=ON -DQX_LIB_PCH=ON -DQX_ASAN_NO_STACK_AFTER_RETURN=ON) ;;
  gcc) SAN_CC=cc SAN_CXX=c++ SAN_TEST_CODE=() ;;
  *) echo "run-tests: QX_CI_COMPILER is clang or gcc, not '$CI_COMPILER'" >&2; exit 2 ;;
esac
# A build folder configured with the other compiler starts afresh: CMake
# would drop its cache itself, and with it the options given here.
forget_other_compiler() {
  local cache="$1/CMakeCache.txt" cxx="$2" have
  [ -f "$cache" ] || return 0
  have=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
  if [ "$(command -v "$have")" != "$(command -v "$cxx")" ]; then
    echo "run-tests: $1 was configured with $have; configuring it afresh with $cxx"
    rm -rf "$cache" "$1/CMakeFiles"
  fi
}
forget_other_compiler "$BUILD" "$SAN_CXX"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQX_WERROR=ON -DQX_SANITIZE=ON -DQX_BUILD_TESTS=ON -DQX_BUILD_BENCH=ON -DQX_LINKER=lld \
  -DCMAKE_C_COMPILER="$SAN_CC" -DCMAKE_CXX_COMPILER="$SAN_CXX" \
  "${TEST_SPEED[@]}" "${SAN_TEST_CODE[@]}" -DQX_TEST_STATIC_LIBSTDCXX=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 ${QX_CI_DEBUG:--g0}"
cmake --build "$BUILD" -j "$JOBS"
phase_done "sanitizer build"

# Mesa's software renderer draws each frame with one thread per core by
# default; the tests' frames are small, and handing each frame's tiles to
# fifteen threads and back cost more than drawing them: in the calling
# thread a whole-program test took 24% less CPU time under the address
# checker and 10% less under the thread checker, with the same pixels
# (the renderer's result does not depend on how many threads draw it).
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
CONTENT_BEFORE=$(content_listing "$BUILD")
ctest --test-dir "$BUILD" --output-on-failure -j "$TEST_JOBS"
content_unchanged "$BUILD" "$CONTENT_BEFORE"
phase_done "sanitizer tests"

# ThreadSanitizer: only the threaded tests, without debug information (the
# reports name functions; lines are not needed to find a race).
# Only the threaded tests' executables and what they need are built.
# Its compiler: clang (the default), the tests' own code at -O0 with the
# precompiled header and the libraries with theirs, as in the build above
# (clang links these executables in its C mode: cmake/QxBuildSpeed.cmake
# says why), or GCC with
# QX_TSAN_COMPILER=gcc, the tests' code at -Og. Under clang the test
# executables answer the program's own dlopen from the handle they opened
# first, without the checker's walk of every loaded module
# (cmake/QxProgramHandle.cpp). GCC's uninitialised-use
# analysis misreads Boost.Function's storage under this instrumentation:
# under GCC that warning is off here; the other builds keep it as an error.
TSAN_COMPILER=${QX_TSAN_COMPILER:-clang}
case "$TSAN_COMPILER" in
  clang) TSAN_CC=clang TSAN_CXX=clang++
    TSAN_TEST_CODE=(-DQX_TEST_COMPILE_OPTIONS=-O0 -DQX_TEST_PCH=ON -DQX_LIB_PCH=ON -DQX_TEST_PROGRAM_HANDLE=ON)
    TSAN_FLAGS="-O1 -g0" ;;
  gcc) TSAN_CC=cc TSAN_CXX=c++ TSAN_TEST_CODE=()
    TSAN_FLAGS="-O1 -g0 -Wno-uninitialized -Wno-maybe-uninitialized" ;;
  *) echo "run-tests: QX_TSAN_COMPILER is clang or gcc, not '$TSAN_COMPILER'" >&2; exit 2 ;;
esac
forget_other_compiler "$TSAN_BUILD" "$TSAN_CXX"
cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQX_WERROR=ON -DQX_TSAN=ON -DQX_THREADED_TESTS_ONLY=ON -DQX_BUILD_TESTS=ON -DQX_BUILD_BENCH=OFF -DQX_LINKER=lld \
  -DCMAKE_C_COMPILER="$TSAN_CC" -DCMAKE_CXX_COMPILER="$TSAN_CXX" \
  "${TEST_SPEED[@]}" "${TSAN_TEST_CODE[@]}" -DCMAKE_CXX_FLAGS_DEBUG="$TSAN_FLAGS"
cmake --build "$TSAN_BUILD" -j "$JOBS" --target qx_threaded_tests
phase_done "thread checker build"

# Allocation tests ask for impossible sizes and expect a refusal.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:allocator_may_return_null=1:suppressions=$PWD/scripts/tsan.supp"
CONTENT_BEFORE=$(content_listing "$TSAN_BUILD")
ctest --test-dir "$TSAN_BUILD" --output-on-failure -j "$TEST_JOBS" -L threaded
content_unchanged "$TSAN_BUILD" "$CONTENT_BEFORE"
phase_done "thread checker tests"

cpu_seconds
echo "run-tests: total $((SECONDS - RUN_START)) s wall, $CPU_NOW s cpu"
