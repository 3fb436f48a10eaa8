#!/usr/bin/env bash
# Seeded two-player races of two race runners over impaired loopback
# sockets (as two-player-race.sh runs them), one pair a cell of a table of
# loss and latency: whatever the link does, every pair must end agreeing.
# Either both runners exit 0 holding the same result record, exchanged on
# both, or both exit 6 (the two-player race failed) and neither trace
# claims an exchange; no runner may run out of time (124) or end otherwise.
# Prints one line a run and the table.
#
#   two-player-soak.sh PATH/TO/race-runner PATH/TO/make-sample-content [CELL...]
#
# A CELL is LOSS:LATENCY:SEED (percent, milliseconds, the impairment's
# seed); none runs a few cells, as CI does. SOAK_FULL=1 runs the whole
# table: loss 0, 5, 10, 20, 30 by latency 0, 50, 100, 150, SOAK_SEEDS seeds
# (default 2) each.
set -u
# shellcheck source=scripts/tests/sample-content.sh
source "$(dirname "$0")/sample-content.sh"
runner=${1:?usage: two-player-soak.sh PATH/TO/race-runner PATH/TO/make-sample-content [CELL...]}
make_content=${2:?usage: two-player-soak.sh PATH/TO/race-runner PATH/TO/make-sample-content [CELL...]}
shift 2
[ -x "$runner" ] || { echo "two-player-soak: $runner is not a program" >&2; exit 2; }
[ -x "$make_content" ] || { echo "two-player-soak: $make_content is not a program" >&2; exit 2; }
cells=("$@")
if [ "${#cells[@]}" -eq 0 ]; then
  if [ "${SOAK_FULL:-0}" = 1 ]; then
    for loss in 0 5 10 20 30; do
      for latency in 0 50 100 150; do
        for seed in $(seq 1 "${SOAK_SEEDS:-2}"); do cells+=("$loss:$latency:$seed"); done
      done
    done
  else
    cells=(0:0:1 10:50:2 30:150:3)
  fi
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
sample_content "$make_content" "$work/content" || { echo "two-player-soak: no content"; exit 1; }

pace=3
limit_s=200
bad=0
table=()
for cell in "${cells[@]}"; do
  IFS=: read -r loss latency seed <<< "$cell"
  impair="loss:$loss,latency:$latency,seed:$seed"
  port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  pids=()
  for side in host join; do
    mkdir -p "$work/$cell.$side.tmp"
    TMPDIR="$work/$cell.$side.tmp" timeout -k 5 "$limit_s" "$runner" --content "$work/content" \
      --two-player "$side" --pace "$pace" --max-frames 6000 --seed "$seed" \
      --device_name="soak-$side" --net_discovery_port="$port" --net_impair="$impair" \
      --output "$work/$cell.$side.json" > /dev/null 2> "$work/$cell.$side.err" &
    pids+=($!)
  done
  host_rc=0
  join_rc=0
  wait "${pids[0]}" || host_rc=$?
  wait "${pids[1]}" || join_rc=$?
  pids=()
  verdict=$(python3 - "$work/$cell.host.json" "$work/$cell.join.json" "$host_rc" "$join_rc" << 'EOF'
import json, sys
host_rc, join_rc = int(sys.argv[3]), int(sys.argv[4])
def two(path):
    try:
        runs = json.load(open(path)).get("runs", [])
    except (OSError, ValueError):
        return None
    run = runs[0] if runs else {}
    return run.get("outcome"), run.get("reason", ""), run.get("two_player", {})
host, join = two(sys.argv[1]), two(sys.argv[2])
if 124 in (host_rc, join_rc) or 137 in (host_rc, join_rc):
    print(f"HUNG (exit {host_rc}/{join_rc})"); sys.exit(1)
if host_rc not in (0, 6) or join_rc not in (0, 6) or host is None or join is None:
    print(f"BROKEN (exit {host_rc}/{join_rc})"); sys.exit(1)
hx, jx = host[2].get("result_exchanged", False), join[2].get("result_exchanged", False)
if hx != jx:
    print(f"FALSE EXCHANGE (host {hx}, joiner {jx})"); sys.exit(1)
if host_rc != join_rc:
    print(f"DISAGREE (exit {host_rc}/{join_rc})"); sys.exit(1)
if host_rc == 0:
    records = [(t[2].get("host_result"), t[2].get("client_result")) for t in (host, join)]
    if records[0] != records[1] or sorted(records[0]) != [0, 1]:
        print(f"DISAGREE (records {records})"); sys.exit(1)
    print(f"raced, host {records[0][0]} client {records[0][1]}")
else:
    print(f"both failed ({host[1] or host[0]} / {join[1] or join[0]})")
EOF
) || bad=$((bad + 1))
  echo "two-player-soak: loss $loss% latency ${latency} ms seed $seed: $verdict"
  table+=("$loss|$latency|$seed|$verdict")
done
echo "two-player-soak: loss | latency | seed | outcome"
for row in "${table[@]}"; do echo "two-player-soak: $row"; done
[ "$bad" -eq 0 ] || { echo "two-player-soak: $bad of ${#cells[@]} runs did not end agreeing"; exit 1; }
echo "two-player-soak: all ${#cells[@]} runs ended agreeing"
