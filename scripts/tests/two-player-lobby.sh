#!/usr/bin/env bash
# Two headless programs meet in the two-player lobby on the loopback, each
# paced to the wall clock (--paced) so that both run at one rate: one
# hosts, the other finds it through the local service discovery on a free
# port, asks from the join list's first row, the host accepts, and both
# write their lobby snapshot (lobby_host.png, lobby_join.png). Each program
# has its own documents folder and device name. Every wait is bounded: each
# program by timeout(1), which ends leftovers.
#
# Skipped (77) by a program without --paced.
#
#   two-player-lobby.sh PATH/TO/zarn PATH/TO/make-sample-content [FRAMES-FOLDER]
set -u
# shellcheck source=scripts/tests/sample-content.sh
source "$(dirname "$0")/sample-content.sh"
game=${1:?usage: two-player-lobby.sh PATH/TO/zarn PATH/TO/make-sample-content}
make_content=${2:?usage: two-player-lobby.sh PATH/TO/zarn PATH/TO/make-sample-content}
[ -x "$game" ] || { echo "two-player-lobby: $game is not a program" >&2; exit 2; }
[ -x "$make_content" ] || { echo "two-player-lobby: $make_content is not a program" >&2; exit 2; }
if ! "$game" --help 2>&1 | grep -q -- "--paced"; then
  echo "two-player-lobby: $game has no --paced; skipped"
  exit 77
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
sample_content "$make_content" "$work/content" || { echo "two-player-lobby: no content"; exit 1; }
frames=${3:-$work/frames}
mkdir -p "$frames"

limit_s=120
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
for side in host join; do
  mkdir -p "$work/$side-documents"
  timeout -k 5 "$limit_s" "$game" --resources="$work/content" --documents="$work/$side-documents" \
    --reachability=offline --device_name="lobby-$side" --net_discovery_port="$port" --paced \
    --script "$work/content/scripts/multiplayer_$side.script" --output "$frames" --snapshots-only \
    > "$work/$side.log" 2>&1 &
  pids+=($!)
done
host_rc=0
join_rc=0
wait "${pids[0]}" || host_rc=$?
wait "${pids[1]}" || join_rc=$?
pids=()
fail() {
  echo "two-player-lobby: $1"
  for side in host join; do
    echo "--- $side"
    grep -v '^ \|^$\|^group\|^[a-z]* *[0-9]' "$work/$side.log" 2> /dev/null | tail -n 25
  done
  exit 1
}
[ "$host_rc" -eq 0 ] || fail "the host's program exited $host_rc (124: out of time)"
[ "$join_rc" -eq 0 ] || fail "the joiner's program exited $join_rc (124: out of time)"
for side in host join; do
  [ -s "$frames/lobby_$side.png" ] || fail "no lobby_$side.png"
  grep -q "screens: screen 40 state 2" "$work/$side.log" || fail "the $side never showed the lobby"
done
grep -q "screens: screen 53 state 2" "$work/host.log" || fail "the host was never asked"
echo "two-player-lobby: both programs reached the lobby"
