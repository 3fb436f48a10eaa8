#!/usr/bin/env bash
# Sets up, builds the program optimised, writes its sample content and runs
# it. Without arguments it plays the game headless from launch on the
# generated content, driven by the game script, and writes the script's
# named snapshots as PNG files into the build folder's "frames" (the intro
# splash, the start-up notice, the road race's loading screen, the fade and
# the race against the computer racers through the race camera, steered by
# the script's tilt to the race's result); then the game's menus run: the
# menus save (the tutorial done) in a fresh documents folder of its own,
# the menus script writing "menu.png" (the main menu's 3D backdrop: road and
# both cars) and "menu_loop.png" (seconds later, the road scrolled on and the
# camera further round its loop) into the same "frames"; then the main
# menu's more-games button on the same save ("more-games-documents"):
# "more_games_fade.png" (the cover coming over the menu) and
# "more_games.png" (the game covered while the page is up); then the first
# start: the game as a new player goes through it from a fresh documents
# folder of its own ("first-documents"), the tutorial, both careers' first
# events, the quick race and the options, its "first_*.png" snapshots into
# the same "frames", and the second launch on those documents (the main
# menu, the career statistics, a race in km/h); then the engine's sample
# screens and the dialog over a tutorial race into "frames/samples"; then it plays the sample
# program's demonstration script into "frames/demo". The game's
# run starts from an empty documents folder of its own, so every run is a
# fresh game. Any arguments go to the program instead (try --help; --window
# opens an SDL2 window where a display exists, --demo runs the sample).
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
  rm -rf "$BUILD/frames" "$BUILD/run-documents" "$BUILD/menus-documents" "$BUILD/more-games-documents" \
    "$BUILD/first-documents"
  mkdir -p "$BUILD/run-documents"
  "$BUILD/app/zarn" --documents="$BUILD/run-documents" --script "$BUILD/content/scripts/game.script" \
    --output "$BUILD/frames" --snapshots-only
  mkdir -p "$BUILD/menus-documents/var"
  cp "$BUILD/content/saves/menus/zarn_save.sb" "$BUILD/menus-documents/var/zarn_save.sb"
  "$BUILD/app/zarn" --documents="$BUILD/menus-documents" --reachability=offline \
    --script "$BUILD/content/scripts/menus.script" \
    --output "$BUILD/frames" --snapshots-only
  # The main menu's more-games button, on the menus save in a folder of its
  # own: the page opens (offline) behind the game's cover.
  mkdir -p "$BUILD/more-games-documents/var"
  cp "$BUILD/content/saves/menus/zarn_save.sb" "$BUILD/more-games-documents/var/zarn_save.sb"
  "$BUILD/app/zarn" --documents="$BUILD/more-games-documents" --reachability=offline \
    --script "$BUILD/content/scripts/more_games.script" \
    --output "$BUILD/frames" --snapshots-only
  mkdir -p "$BUILD/first-documents"
  "$BUILD/app/zarn" --documents="$BUILD/first-documents" --reachability=offline \
    --script "$BUILD/content/scripts/first_start.script" --output "$BUILD/frames" --snapshots-only
  "$BUILD/app/zarn" --documents="$BUILD/first-documents" --reachability=offline \
    --script "$BUILD/content/scripts/first_restart.script" --output "$BUILD/frames" --snapshots-only
  # The engine's sample screens and the dialog, apart from the game's own
  # snapshots, over a tutorial race of a fresh documents folder.
  rm -rf "$BUILD/samples-documents"
  mkdir -p "$BUILD/samples-documents"
  "$BUILD/app/zarn" --documents="$BUILD/samples-documents" --script "$BUILD/content/scripts/sample_screens.script" \
    --output "$BUILD/frames/samples" --snapshots-only
  exec "$BUILD/app/zarn" --demo --script "$BUILD/content/scripts/demo.script" --output "$BUILD/frames/demo"
fi
mkdir -p "$BUILD/documents"
exec "$BUILD/app/zarn" "$@"
