#!/usr/bin/env bash
# Two race runners race each other on the loopback: one hosts, the other
# finds it through the local service discovery on a free port, joins, and
# both exchange the lobby, get ready, synchronise and race racer_01_roadrace
# with the AI at the wheel of their own car and the other's car replayed
# from its packets. Once over clean sockets, once with 5% loss and 50 ms
# latency on both: the clock synchronisation gives the joiner the host's
# 20 ticks (about 660 ms at the set-up's 30 frames a second) to report 10
# of its 15 samples, so at 100 ms each way most attempts miss the window. Each time both runners must reach the race's result,
# and both traces must hold the same result record (the host's and the
# client's result types, one winner) over the session's two cars alone; no
# NaN (written as null) may appear in either trace.
# Every wait is bounded: each runner by timeout(1), which ends leftovers.
#
#   two-player-race.sh PATH/TO/race-runner PATH/TO/make-sample-content
set -u
# shellcheck source=scripts/tests/sample-content.sh
source "$(dirname "$0")/sample-content.sh"
runner=${1:?usage: two-player-race.sh PATH/TO/race-runner PATH/TO/make-sample-content}
make_content=${2:?usage: two-player-race.sh PATH/TO/race-runner PATH/TO/make-sample-content}
[ -x "$runner" ] || { echo "two-player-race: $runner is not a program" >&2; exit 2; }
[ -x "$make_content" ] || { echo "two-player-race: $make_content is not a program" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
sample_content "$make_content" "$work/content" || { echo "two-player-race: no content"; exit 1; }

# The race's frames run at three times real time on both sides (the set-up
# runs at real time): a race of about a minute takes twenty seconds, which
# the sanitizer build keeps up with on two cores.
pace=3
limit_s=120

fail() {
  echo "two-player-race: $1"
  for side in host join; do
    echo "--- $side"
    grep -v '^ \|^$\|^group\|^[a-z]* *[0-9]' "$work/$round.$side.err" 2> /dev/null | tail -n 25
  done
  exit 1
}

# race NAME [runner options...]: one race of the two runners.
race() {
  round=$1
  shift
  local port
  port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  pids=()
  for side in host join; do
    # Each runner's documents folder is made below its own TMPDIR.
    mkdir -p "$work/$round.$side.tmp"
    TMPDIR="$work/$round.$side.tmp" timeout -k 5 "$limit_s" "$runner" --content "$work/content" \
      --two-player "$side" --pace "$pace" --max-frames 6000 \
      --device_name="$round-$side" --net_discovery_port="$port" "$@" \
      --output "$work/$round.$side.json" > /dev/null 2> "$work/$round.$side.err" &
    pids+=($!)
  done
  local host_rc=0 join_rc=0
  wait "${pids[0]}" || host_rc=$?
  wait "${pids[1]}" || join_rc=$?
  pids=()
  [ "$host_rc" -eq 0 ] || fail "$round: the host's runner exited $host_rc (124: out of time)"
  [ "$join_rc" -eq 0 ] || fail "$round: the joiner's runner exited $join_rc (124: out of time)"
  local verdict
  verdict=$(python3 - "$work/$round.host.json" "$work/$round.join.json" << 'EOF'
import json, math, sys

# The runner writes a value that is not finite as null, and nothing else so.
def not_finite(value, where):
    if value is None or (isinstance(value, float) and not math.isfinite(value)):
        return where
    children = value.items() if isinstance(value, dict) else enumerate(value) if isinstance(value, list) else []
    for key, child in children:
        found = not_finite(child, f"{where}/{key}")
        if found:
            return found
    return None

records = []
for path in sys.argv[1:]:
    trace = json.load(open(path))
    bad = not_finite(trace, "")
    if bad:
        print(f"{path}: a NaN in the trace at {bad}")
        sys.exit(1)
    runs = trace["runs"]
    if len(runs) != 1:
        print(f"{path}: {len(runs)} runs, not one")
        sys.exit(1)
    run = runs[0]
    if run.get("event") != "racer_01_roadrace" or run.get("outcome") != "result":
        print(f"{path}: {run.get('event')} ended {run.get('outcome')} ({run.get('reason', '')})")
        sys.exit(1)
    # The session's two cars only, the host's first on both devices.
    names = [(d.get("name"), d.get("player")) for d in run.get("drivers", [])]
    host_first = [("Player", True), ("Opponent", False)]
    if names != (host_first if path.endswith("host.json") else host_first[::-1]):
        print(f"{path}: the race's cars are {names}")
        sys.exit(1)
    two = run.get("two_player", {})
    if not two.get("result_exchanged"):
        print(f"{path}: the result was not exchanged")
        sys.exit(1)
    records.append((two.get("host_result"), two.get("client_result")))
if records[0] != records[1]:
    print(f"the traces differ: host {records[0]}, joiner {records[1]}")
    sys.exit(1)
if sorted(records[0]) != [0, 1]:
    print(f"not one winner: {records[0]}")
    sys.exit(1)
print(f"host {records[0][0]}, client {records[0][1]}")
EOF
) || fail "$round: $verdict"
  echo "two-player-race: $round: both runners reached the result; $verdict"
}

race clean
race impaired --net_impair=loss:5,latency:50,seed:7
