#!/usr/bin/env bash
# Two processes of the Wi-Fi peer program on the loopback: a host and a
# client find each other through the local service discovery on a free
# discovery port, join (join request, then accept) and exchange 200
# reliable game datagrams each way through the impairment shim on their
# real sockets (seeded: 30% loss, up to 80 ms jitter, which reorders, and
# 5% duplicates). Passes when both ends exit 0 and each received what the
# other sent, whole and in order. Every wait is bounded: each process by
# its own time limit and by timeout(1).
#
#   wifi-two-process.sh PATH/TO/wifi_peer
set -u
peer=${1:?usage: wifi-two-process.sh PATH/TO/wifi_peer}
[ -x "$peer" ] || { echo "wifi-two-process: $peer is not a program" >&2; exit 2; }

# A free UDP port for discovery, so that parallel runs never meet.
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=200
limit_ms=120000

timeout 180 "$peer" --role host --discovery-port "$port" --name "Host" --count "$count" --timeout-ms "$limit_ms" \
  --impair "loss:30,jitter:80,dup:5,seed:7" > "$work/host.out" 2> "$work/host.err" &
host_pid=$!
timeout 180 "$peer" --role client --discovery-port "$port" --name "Guest" --count "$count" --timeout-ms "$limit_ms" \
  --impair "loss:30,jitter:80,dup:5,seed:8" > "$work/client.out" 2> "$work/client.err" &
client_pid=$!
wait "$host_pid"; host_rc=$?
wait "$client_pid"; client_rc=$?

field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" "$work/$1.out" | head -n 1; }
show() {
  for side in host client; do
    echo "--- $side (exit $3): $(cat "$work/$side.out")"
    tail -n 20 "$work/$side.err"
  done
}
fail() { echo "wifi-two-process: $1"; show "" "" "$host_rc/$client_rc"; exit 1; }

[ "$host_rc" -eq 0 ] || fail "the host exited $host_rc"
[ "$client_rc" -eq 0 ] || fail "the client exited $client_rc"
[ "$(field host received)" = "$count" ] || fail "the host received $(field host received) of $count"
[ "$(field client received)" = "$count" ] || fail "the client received $(field client received) of $count"
[ "$(field host received_hash)" = "$(field client sent_hash)" ] || fail "the host received other bytes than the client sent"
[ "$(field client received_hash)" = "$(field host sent_hash)" ] || fail "the client received other bytes than the host sent"
case "$(field client key)" in 127.*) ;; *) fail "the client joined $(field client key), not a loopback address" ;; esac
case "$(field host key)" in 127.*) ;; *) fail "the host took $(field host key), not a loopback address" ;; esac
echo "wifi-two-process: host and client agree on $count datagrams each way"
cat "$work/host.out" "$work/client.out"
