#!/usr/bin/env bash
# The local service discovery between processes on the loopback, on a free
# discovery port: a browser (wifi_peer --role watch) and two hosts of one
# name (--role announce). Checks, on the machine's monotonic clock:
#   - each host is found in under 1 s, the second under the name " (2)";
#   - the restart reports both hosts lost and finds them again, and no host
#     is handed over twice while it is listed;
#   - a host killed (no goodbye) is lost after three missed announcements
#     (2.5 to 3.5 s after the kill, its last announcement having come up to
#     a second before), a host that stops is lost at its goodbye (under 1 s).
# Every process is bounded by its own time limit, and all but the killed one
# by timeout(1).
#
#   wifi-discovery-two-process.sh PATH/TO/wifi_peer
set -u
peer=${1:?usage: wifi-discovery-two-process.sh PATH/TO/wifi_peer}
[ -x "$peer" ] || { echo "wifi-discovery-two-process: $peer is not a program" >&2; exit 2; }
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
work=$(mktemp -d)
trap 'rm -rf "$work"; kill -9 "${first:-}" "${second:-}" "${watch:-}" 2>/dev/null' EXIT
now() { python3 -c 'import time; print(int(time.monotonic() * 1000))'; }

timeout 30 "$peer" --role watch --discovery-port "$port" --timeout-ms 11000 --restart-at-ms 2500 \
  > "$work/watch.out" 2> "$work/watch.err" &
watch=$!
sleep 0.3
timeout 30 "$peer" --role announce --discovery-port "$port" --name "Same" --timeout-ms 9000 \
  > "$work/first.out" 2> "$work/first.err" &
first=$!
sleep 0.5
# Without timeout(1) in between, so that the kill reaches the host itself
# (its own time limit still bounds it).
"$peer" --role announce --discovery-port "$port" --name "Same" --timeout-ms 20000 \
  > "$work/second.out" 2> "$work/second.err" &
second=$!
sleep 4.5
killed_at=$(now)
kill -9 "$second"
wait "$second" 2>/dev/null || true
wait "$first"; first_rc=$?
wait "$watch"; watch_rc=$?

python3 - "$work" "$killed_at" "$first_rc" "$watch_rc" <<'PY'
import re, sys
work, killed_at, first_rc, watch_rc = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
def lines(name):
    return open(f"{work}/{name}.out").read().splitlines()
def at(line):
    return int(re.search(r"at=(\d+)", line).group(1))
watch, first, second = lines("watch"), lines("first"), lines("second")
problems = []
def need(ok, what):
    if not ok:
        problems.append(what)
need(first_rc == 0 and watch_rc == 0, f"exits: announce {first_rc}, watch {watch_rc}")
published = {}
for who, out in (("first", first), ("second", second)):
    starts = [l for l in out if l.startswith("published ")]
    need(starts, f"the {who} host never published")
    if starts:
        published[who] = (starts[-1][len("published "):starts[-1].index(" at=")], at(starts[0]))
need(published.get("first", ("",))[0] == "Same", f"the first host published {published.get('first')}")
need(published.get("second", ("",))[0] == "Same (2)", f"the second host published {published.get('second')}")
restart = [at(l) for l in watch if l.startswith("restart")]
need(len(restart) == 1, "no restart")
restart = restart[0] if restart else 0
found = [(l.split()[1] if not l.startswith("found Same (2)") else "Same (2)", at(l)) for l in watch if l.startswith("found ")]
lost = [(l[len("lost "):l.index(" at=")], at(l)) for l in watch if l.startswith("lost ")]
for name, who in (("Same", "first"), ("Same (2)", "second")):
    times = [t for n, t in found if n == name]
    before = [t for t in times if t < restart]
    after = [t for t in times if t >= restart]
    need(len(before) == 1, f"{name} handed over {len(before)} times before the restart")
    need(len(after) == 1, f"{name} handed over {len(after)} times after the restart")
    if who in published and before:
        need(before[0] - published[who][1] < 1000, f"{name} found {before[0] - published[who][1]} ms after publishing")
    lost_at_restart = [t for n, t in lost if n == name and restart <= t < restart + 200]
    need(len(lost_at_restart) == 1, f"{name} not reported lost once at the restart")
    if after:
        need(after[0] - restart < 1000, f"{name} found again {after[0] - restart} ms after the restart")
killed = [t for n, t in lost if n == "Same (2)" and t > killed_at]
# Its last announcement came up to a second before the kill; three more
# missed and half an interval's grace: 2.5 to 3.5 s after it, some slack.
need(len(killed) == 1 and 2400 <= killed[0] - killed_at <= 3800,
     f"the killed host lost {[t - killed_at for t in killed]} ms after the kill (2400 to 3800)")
stopped = [at(l) for l in first if l.startswith("stopped")]
goodbye = [t for n, t in lost if n == "Same" and stopped and t >= stopped[0] - 50]
need(stopped and len(goodbye) == 1 and goodbye[0] - stopped[0] < 1000,
     f"the stopped host lost {[t - stopped[0] for t in goodbye] if stopped else '?'} ms after its goodbye")
need(not any(l.startswith("error") for l in watch + first + second), "a discovery error")
if problems:
    print("wifi-discovery-two-process: " + "; ".join(problems))
    for name in ("watch", "first", "second"):
        print(f"--- {name}"); print("\n".join(lines(name)))
    sys.exit(1)
print("wifi-discovery-two-process: found, renamed, restarted, lost by goodbye and by silence as expected")
PY
