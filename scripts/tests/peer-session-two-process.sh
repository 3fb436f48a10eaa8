#!/usr/bin/env bash
# The second link between two processes over the local sockets: a host and
# a client meet, join and each send the other 200 reliable datagrams, first
# over the plain sockets, then through the impairment shim (seeded: 30%
# loss, 80 ms jitter, duplicates, hence reordering); both sides must agree
# on what was sent and received. Then a session folder open to others, or a
# symbolic link in its place, must be refused (error 6/1).
#
#   bash scripts/tests/peer-session-two-process.sh PATH/TO/peer-session-peer
#
# Every run is bounded: each peer by its own --timeout-ms, and by
# `timeout` besides. The runtime folder is the test's own.
set -euo pipefail
PEER=${1:?usage: peer-session-two-process.sh PATH/TO/peer-session-peer}
RUN=$(mktemp -d)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$RUN"
}
trap cleanup EXIT
failures=0

# pair <label> <count> <timeout ms> [impairment text of the host] [of the client]
pair() {
  local label=$1 count=$2 limit=$3 hostImpair=${4:-} clientImpair=${5:-}
  local runtime="$RUN/$label"
  mkdir -m 700 "$runtime"
  local bound=$((limit / 1000 + 30))
  timeout "$bound" "$PEER" --role host --runtime "$runtime" --count "$count" --seed 42 \
    --timeout-ms "$limit" --impair "$hostImpair" >"$RUN/$label.host.out" 2>"$RUN/$label.host.err" &
  local host=$!
  PIDS+=("$host")
  timeout "$bound" "$PEER" --role client --runtime "$runtime" --count "$count" --seed 43 \
    --timeout-ms "$limit" --impair "$clientImpair" >"$RUN/$label.client.out" 2>"$RUN/$label.client.err" &
  local client=$!
  PIDS+=("$client")
  local hostStatus=0 clientStatus=0
  wait "$host" || hostStatus=$?
  wait "$client" || clientStatus=$?
  local hostSent hostReceived clientSent clientReceived
  hostSent=$(sed -n 's/^sent //p' "$RUN/$label.host.out")
  hostReceived=$(sed -n 's/^received //p' "$RUN/$label.host.out")
  clientSent=$(sed -n 's/^sent //p' "$RUN/$label.client.out")
  clientReceived=$(sed -n 's/^received //p' "$RUN/$label.client.out")
  if [ "$hostStatus" -ne 0 ] || [ "$clientStatus" -ne 0 ] || [ -z "$hostSent" ] ||
    [ "$hostSent" != "$clientReceived" ] || [ "$clientSent" != "$hostReceived" ]; then
    echo "peer-session-two-process: $label: host exit $hostStatus, client exit $clientStatus;" \
      "host sent $hostSent received $hostReceived; client sent $clientSent received $clientReceived"
    sed 's/^/  host: /' "$RUN/$label.host.err" | tail -20
    sed 's/^/  client: /' "$RUN/$label.client.err" | tail -20
    failures=$((failures + 1))
  else
    echo "peer-session-two-process: $label: both sides agree ($count each way)"
  fi
}

# refused <label> <how to spoil the session folder>
refused() {
  local label=$1 spoil=$2
  local runtime="$RUN/$label"
  mkdir -m 700 "$runtime"
  eval "$spoil"
  local status=0
  timeout 30 "$PEER" --role host --runtime "$runtime" --timeout-ms 5000 >"$RUN/$label.out" 2>"$RUN/$label.err" ||
    status=$?
  if [ "$status" -ne 3 ] || ! grep -qx 'error 6/1' "$RUN/$label.out"; then
    echo "peer-session-two-process: $label: exit $status, not the refusal (3, error 6/1)"
    sed 's/^/  /' "$RUN/$label.err" | tail -10
    failures=$((failures + 1))
  else
    echo "peer-session-two-process: $label: refused"
  fi
}

pair plain 200 60000
pair impaired 200 240000 "loss:30,jitter:80,dup:5,seed:7" "loss:30,jitter:80,dup:5,seed:8"
refused open-folder 'mkdir -m 700 "$runtime/QXGame-bt" && chmod 777 "$runtime/QXGame-bt"'
refused linked-folder 'mkdir -m 700 "$runtime/elsewhere" && ln -s "$runtime/elsewhere" "$runtime/QXGame-bt"'

if [ "$failures" -ne 0 ]; then
  echo "peer-session-two-process: $failures failure(s)"
  exit 1
fi
