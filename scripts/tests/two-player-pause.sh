#!/usr/bin/env bash
# Two headless programs pause a two-player race together on the loopback,
# each paced to the wall clock (--paced): they meet in the lobby (as
# two-player-lobby.sh), both get ready, the race loads and the start
# barrier (the pause screen's waiting and synchronising dialogs) closes on
# both; the host's program resigns and comes back, which pauses both (the
# joiner's through the failed clock synchronisation); the host resumes and
# waits for the joiner (snapshot pause_waiting.png), the joiner resumes,
# and both synchronise again and race on; then the host's program ends,
# and the joiner's pause screen tells of the disconnection (snapshot
# pause_disconnected.png), whose tap leaves for the menus (on a fresh save
# the main menu's loader lands on the career select). Each program has its own
# documents folder and device name. Every wait is bounded: each program by
# timeout(1), which ends leftovers.
#
#   two-player-pause.sh PATH/TO/zarn PATH/TO/make-sample-content
set -u
# shellcheck source=scripts/tests/sample-content.sh
source "$(dirname "$0")/sample-content.sh"
game=${1:?usage: two-player-pause.sh PATH/TO/zarn PATH/TO/make-sample-content}
make_content=${2:?usage: two-player-pause.sh PATH/TO/zarn PATH/TO/make-sample-content}
[ -x "$game" ] || { echo "two-player-pause: $game is not a program" >&2; exit 2; }
[ -x "$make_content" ] || { echo "two-player-pause: $make_content is not a program" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
sample_content "$make_content" "$work/content" || { echo "two-player-pause: no content"; exit 1; }

limit_s=240
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
for side in host join; do
  mkdir -p "$work/$side-documents"
  timeout -k 5 "$limit_s" "$game" --resources="$work/content" --documents="$work/$side-documents" \
    --reachability=offline --device_name="pause-$side" --net_discovery_port="$port" --paced \
    --script "$work/content/scripts/multiplayer_pause_$side.script" --output "$work/frames" --snapshots-only \
    > "$work/$side.log" 2>&1 &
  pids+=($!)
done
host_rc=0
join_rc=0
wait "${pids[0]}" || host_rc=$?
wait "${pids[1]}" || join_rc=$?
pids=()
fail() {
  echo "two-player-pause: $1"
  for side in host join; do
    echo "--- $side"
    grep -v '^ \|^$\|^group\|^[a-z]* *[0-9]' "$work/$side.log" 2> /dev/null | tail -n 25
  done
  exit 1
}
[ "$host_rc" -eq 0 ] || fail "the host's program exited $host_rc (124: out of time)"
[ "$join_rc" -eq 0 ] || fail "the joiner's program exited $join_rc (124: out of time)"
[ -s "$work/frames/pause_waiting.png" ] || fail "no pause_waiting.png"
for side in host join; do
  # From the first pause screen on (the start barrier): its waiting and
  # synchronising dialogs (52) at the start and the synchronising one after
  # the pause, and the pause screen shown (42 active) in between.
  sed -n '/screens: screen 42 state 1/,$p' "$work/$side.log" > "$work/$side.race.log"
  [ "$(grep -c 'screens: screen 52 state 2' "$work/$side.race.log")" -ge 3 ] ||
    fail "the $side did not pass the start barrier and synchronise after the pause"
  grep -q "screens: screen 42 state 2" "$work/$side.race.log" || fail "the $side never showed the pause screen"
  # The resume's waiting dialog with its cancel button, then the clocks.
  grep -q "screens: screen 55 state 2" "$work/$side.race.log" || fail "the $side never waited for the other"
done
[ -s "$work/frames/pause_disconnected.png" ] || fail "no pause_disconnected.png"
# The disconnection's tap-to-continue notice, then the menus.
sed -n '/screens: screen 51 state 2/,$p' "$work/join.race.log" | grep -q "screens: screen 1[67] state 2" ||
  fail "the joiner was not told of the disconnection and taken to the menus"
echo "two-player-pause: both programs paused and resumed together, and the joiner saw the host leave"
