#!/usr/bin/env bash
# The game against online services a user can run on this machine: the
# stand-in services (fake-online --seeded: accounts "ann@example.com" /
# "secret7" and "bo@example.com", friends' walls for the first eleven
# events) on a free loopback port with a certificate authority of their
# own, then the game headless on the menus save, told the services'
# addresses and that authority (ca_file), driven by the generated
# online.script: the main menu's friends button, the login, the Timeboard
# wall, a race from the wall, its results and the comparison after it,
# whose wall holds the time the race posted; then the next launch, which
# finds the stored login and opens the friends screens by itself, and goes
# on through the racer map to an event's details, whose friends button
# opens that event's wall. The
# snapshots "online_*.png", the game's logs (zarn.log, zarn-restart.log)
# and the services' log (fake-online.log: every request, then each game
# report received) go into the output folder.
#
#   scripts/run-online.sh [OUTPUT]                 builds (build/release) and runs
#   scripts/run-online.sh OUTPUT ZARN MAKE-SAMPLE-CONTENT FAKE-ONLINE
#                                                   runs those programs (the tests)
#
# The login the run stores goes to a folder of its own, never to the
# desktop's keyring or the user's own files.
set -euo pipefail
# Paths given are taken from where the script was called.
OUT=$(realpath -m "${1:-$(dirname "$0")/../build/release/online}")
if [ "$#" -ge 4 ]; then
  PROGRAM=$(realpath "$2")
  MAKE_CONTENT=$(realpath "$3")
  FAKE=$(realpath "$4")
fi
cd "$(dirname "$0")/.."
if [ "$#" -lt 4 ]; then
  bash scripts/setup-deps.sh
  BUILD=${BUILD_DIR:-build/release}
  export CCACHE_NOHASHDIR=1 CCACHE_BASEDIR="$PWD"
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_BUILD_TESTS=OFF > /dev/null
  cmake --build "$BUILD" -j "$(nproc)" --target zarn_main make-sample-content fake-online
  PROGRAM=$BUILD/app/zarn
  MAKE_CONTENT=$BUILD/tools/make-sample-content
  FAKE=$BUILD/tools/fake-online
fi
# shellcheck source=scripts/tests/sample-content.sh
source scripts/tests/sample-content.sh
# shellcheck source=scripts/tests/fake-online.sh
source scripts/tests/fake-online.sh
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
rm -rf "$OUT"
mkdir -p "$OUT" "$work/documents/var" "$work/data"
sample_content "$MAKE_CONTENT" "$work/content"
cp "$work/content/saves/menus/zarn_save.sb" "$work/documents/var/zarn_save.sb"

"$FAKE" --seeded --ca-out="$work/ca.pem" --seconds=1200 > "$OUT/fake-online.log" 2>&1 &
pid=$!
base=$(fake_online_base "$OUT/fake-online.log") ||
  { echo "run-online: fake-online did not start: $(cat "$OUT/fake-online.log")" >&2; exit 1; }
echo "run-online: the services listen at $base"

status=0
env -u DBUS_SESSION_BUS_ADDRESS XDG_DATA_HOME="$work/data" "$PROGRAM" --resources="$work/content" \
  --documents="$work/documents" --reachability=online \
  --DuelnetServiceURL="$base" --CorvidServiceURL="${base}wal/" --ca_file="$work/ca.pem" \
  --script "$work/content/scripts/online.script" --output "$OUT" --snapshots-only \
  > "$OUT/zarn.log" 2>&1 || status=$?
# The next launch on the same documents and stored login: the friends
# screens open by themselves.
if [ "$status" -eq 0 ]; then
  env -u DBUS_SESSION_BUS_ADDRESS XDG_DATA_HOME="$work/data" "$PROGRAM" --resources="$work/content" \
    --documents="$work/documents" --reachability=online \
    --DuelnetServiceURL="$base" --CorvidServiceURL="${base}wal/" --ca_file="$work/ca.pem" \
    --script "$work/content/scripts/online_restart.script" --output "$OUT" --snapshots-only \
    > "$OUT/zarn-restart.log" 2>&1 || status=$?
fi
# The services write their request log when they stop.
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
echo "run-online: the game ended with status $status; snapshots and logs in $OUT"
exit "$status"
