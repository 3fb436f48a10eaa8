#!/usr/bin/env bash
# Sets up, builds with warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh

BUILD=${BUILD_DIR:-build/ci}
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$PWD"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQX_WERROR=ON -DQX_SANITIZE=ON -DQX_BUILD_TESTS=ON -DQX_BUILD_BENCH=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
cmake --build "$BUILD" -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"
