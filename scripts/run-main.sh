#!/usr/bin/env bash
# Sets up, builds the program optimised and runs it. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh

BUILD=${BUILD_DIR:-build/release}
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$PWD"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_BUILD_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc)" --target zarn_main
exec "$BUILD/app/zarn" "$@"
