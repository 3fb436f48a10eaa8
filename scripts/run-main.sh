#!/usr/bin/env bash
# Sets up, builds the program optimised, writes its sample content and runs
# it. Without arguments it plays the demonstration script headless and
# writes the frames as PNG files into the build folder's "frames"; any
# arguments go to the program instead (try --help; --window opens an SDL2
# window where a display exists).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh

BUILD=${BUILD_DIR:-build/release}
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$PWD"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_BUILD_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc)" --target zarn_main make-sample-content
# The program's default resource folder is the build folder's "content".
"$BUILD/tools/make-sample-content" "$BUILD/content"
if [ "$#" -eq 0 ]; then
  rm -rf "$BUILD/frames"
  exec "$BUILD/app/zarn" --script "$BUILD/content/scripts/demo.script" --output "$BUILD/frames"
fi
exec "$BUILD/app/zarn" "$@"
