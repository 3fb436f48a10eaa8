#!/usr/bin/env bash
# Two headless programs race each other to the results on the loopback,
# each paced to the wall clock (--paced), with the automatic driver at each
# wheel: they meet in the lobby (as two-player-lobby.sh), both get ready and
# race; at the career results both choose the rematch and race again; after
# the second race the host goes back to the lobby, the joiner is told so
# and follows it. Every car's position is traced ten times a second of the
# race clock: on each program the other player's car must follow where the
# other program's own car was at the same race time (median under
# MEDIAN_M metres, never over MAX_M). The host's sockets must all be bound
# to loopback addresses, and nothing it is sent on another of the machine's
# own addresses may be answered. Each program has its own documents folder
# and device name. Every wait is bounded: each program by timeout(1).
#
#   two-player-rematch.sh PATH/TO/zarn PATH/TO/make-sample-content [IMPAIR]
#
# IMPAIR, when given, is a net_impair setting for both programs (as
# loss:5,seed:3); the distances are then only reported, not checked.
set -u
# shellcheck source=scripts/tests/sample-content.sh
source "$(dirname "$0")/sample-content.sh"
game=${1:?usage: two-player-rematch.sh PATH/TO/zarn PATH/TO/make-sample-content [IMPAIR]}
make_content=${2:?usage: two-player-rematch.sh PATH/TO/zarn PATH/TO/make-sample-content [IMPAIR]}
impair=${3:-}
[ -x "$game" ] || { echo "two-player-rematch: $game is not a program" >&2; exit 2; }
[ -x "$make_content" ] || { echo "two-player-rematch: $make_content is not a program" >&2; exit 2; }
median_m=3
max_m=10

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  # TWO_PLAYER_KEEP=DIR keeps both programs' logs and snapshots there.
  [ -n "${TWO_PLAYER_KEEP:-}" ] && mkdir -p "$TWO_PLAYER_KEEP" && cp -R "$work"/*.log "$work"/frames "$work"/sockets.txt "$TWO_PLAYER_KEEP"/ 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
sample_content "$make_content" "$work/content" || { echo "two-player-rematch: no content"; exit 1; }

limit_s=420
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
extra=()
[ -n "$impair" ] && extra+=("--net_impair=$impair")
for side in host join; do
  mkdir -p "$work/$side-documents"
  timeout -k 5 "$limit_s" "$game" --resources="$work/content" --documents="$work/$side-documents" \
    --reachability=offline --device_name="rematch-$side" --net_discovery_port="$port" --paced "${extra[@]}" \
    --script "$work/content/scripts/multiplayer_rematch_$side.script" --output "$work/frames" --snapshots-only \
    > "$work/$side.log" 2>&1 &
  pids+=($!)
done

fail() {
  echo "two-player-rematch: $1"
  for side in host join; do
    echo "--- $side"
    grep -v '^ \|^$\|^group\|^[a-z]* *[0-9]\|two-player cars at' "$work/$side.log" 2> /dev/null | tail -n 25
  done
  exit 1
}

# While the host's program races: its sockets, read back from the system,
# and what it answers on the machine's other addresses.
python3 - "${pids[0]}" "$port" "$limit_s" > "$work/sockets.txt" 2>&1 << 'EOF' &
import os, socket, struct, subprocess, sys, time
wrapper, discovery, limit = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
# The game under timeout(1): its child.
def game_pid():
    try:
        children = open(f"/proc/{wrapper}/task/{wrapper}/children").read().split()
        return int(children[0]) if children else None
    except OSError:
        return None
def inodes(pid):
    found = set()
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                target = os.readlink(f"/proc/{pid}/fd/{fd}")
            except OSError:
                continue
            if target.startswith("socket:["):
                found.add(target[8:-1])
    except OSError:
        pass
    return found
def udp_sockets(pid):
    mine = inodes(pid)
    bound = []
    for table in ("/proc/net/udp", "/proc/net/udp6"):
        try:
            lines = open(table).read().splitlines()[1:]
        except OSError:
            continue
        for line in lines:
            fields = line.split()
            if fields[9] not in mine:
                continue
            address, port = fields[1].split(":")
            if len(address) == 8:
                text = socket.inet_ntoa(struct.pack("<I", int(address, 16)))
            else:
                text = "ipv6:" + address
            bound.append((text, int(port, 16)))
    return bound
# The machine's own addresses other than the loopback ones.
def other_addresses():
    # Another address of the loopback interface: a socket bound to
    # 127.0.0.1 alone must not hear it. Probes never leave the loopback.
    return ["127.0.0.2", "127.1.2.3"]
deadline = time.time() + limit
seen = []
# Until the session socket is open (the lobby), then a few seconds more.
while time.time() < deadline:
    pid = game_pid()
    if pid:
        seen = udp_sockets(pid)
        if len(seen) >= 3:
            break
    time.sleep(0.5)
time.sleep(3)
pid = game_pid()
if pid:
    seen = udp_sockets(pid) or seen
print("bound:", " ".join(f"{a}:{p}" for a, p in sorted(seen)))
bad = [f"{a}:{p}" for a, p in seen if not a.startswith("127.")]
print("not loopback:", " ".join(bad) if bad else "none")
# A discovery query and a details request to every bound port, on every
# other address of the machine: nothing may come back.
query = b"QXSD" + bytes([1, 1]) + b"\0" * 10
service = b"_zarn-wifi._udp."
query += bytes([len(service)]) + service + bytes([5]) + b"local" + bytes([0])
answers = 0
tried = 0
for address in other_addresses():
    for _, port in seen:
        probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            probe.bind((address, 0))
            probe.settimeout(0.5)
            for payload in (query, b"\0" * 12 + bytes([0xAF, 0xEC, 0xAF, 0xEC]) + b"\0" * 8):
                probe.sendto(payload, (address, port))
                tried += 1
                try:
                    probe.recvfrom(4096)
                    answers += 1
                except (socket.timeout, ConnectionRefusedError):
                    pass
        except OSError as error:
            print("probe", address, port, error)
        finally:
            probe.close()
print("probes:", tried, "answers:", answers)
EOF
probe=$!

host_rc=0
join_rc=0
wait "${pids[0]}" || host_rc=$?
wait "${pids[1]}" || join_rc=$?
pids=()
wait "$probe"
[ "$host_rc" -eq 0 ] || fail "the host's program exited $host_rc (124: out of time)"
[ "$join_rc" -eq 0 ] || fail "the joiner's program exited $join_rc (124: out of time)"
for side in host join; do
  [ "$(grep -c 'screens: screen 4[67] state 2' "$work/$side.log")" -ge 2 ] || fail "the $side did not reach the results twice"
  [ "$(grep -c 'screens: screen 53 state 2' "$work/$side.log")" -ge 2 ] || fail "the $side was not asked for the rematch twice"
  [ -s "$work/frames/rematch_lobby_$side.png" ] || fail "no rematch_lobby_$side.png: the $side did not reach the lobby"
done
[ -s "$work/frames/rematch_returned_join.png" ] || fail "the joiner was not told that the host went back to the lobby"
cat "$work/sockets.txt"
grep -q "^not loopback: none" "$work/sockets.txt" || fail "the host holds a socket off the loopback"
grep -q "answers: 0$" "$work/sockets.txt" || fail "the host answered on another address of the machine"

verdict=$(python3 - "$work/host.log" "$work/join.log" "$median_m" "$max_m" "${impair:+report}" << 'EOF'
import bisect, math, re, statistics, sys
line = re.compile(r"two-player cars at (-?\d+) ms: (.*)")
def races(path):
    # Each race's own and remote tracks, split where the race clock starts
    # again (the rematch).
    out, own, remote, last = [], {}, {}, None
    for text in open(path, errors="replace"):
        m = line.search(text)
        if not m:
            continue
        t = int(m.group(1))
        words = m.group(2).split()
        if last is not None and t < last - 1000:
            out.append((own, remote))
            own, remote = {}, {}
        last = t
        for i in range(0, len(words) - 3, 4):
            point = tuple(float(v) for v in words[i + 1:i + 4])
            (own if words[i] == "local" else remote)[t] = point
    out.append((own, remote))
    return [r for r in out if r[0] and r[1]]
def at(track, times, t):
    # The track at time t, linear between its samples; None outside.
    k = bisect.bisect_left(times, t)
    if k < len(times) and times[k] == t:
        return track[t]
    if k == 0 or k == len(times):
        return None
    a, b = times[k - 1], times[k]
    if b - a > 400:
        return None
    f = (t - a) / (b - a)
    return tuple(p + (q - p) * f for p, q in zip(track[a], track[b]))
host, join = races(sys.argv[1]), races(sys.argv[2])
median_limit, max_limit, report = float(sys.argv[3]), float(sys.argv[4]), len(sys.argv) > 5
if len(host) < 2 or len(join) < 2:
    print(f"traced races: host {len(host)}, joiner {len(join)} (two each wanted)")
    sys.exit(1)
words, ok = [], True
for k in range(2):
    for name, viewer, driver in (("host's car on the joiner", join[k], host[k]), ("joiner's car on the host", host[k], join[k])):
        times = sorted(driver[0])
        gaps = []
        for t, copy in viewer[1].items():
            # From the start: once both clocks run.
            if t <= 0:
                continue
            real = at(driver[0], times, t)
            if real is not None:
                gaps.append(math.dist(real, copy))
        if len(gaps) < 50:
            print(f"race {k + 1}: {name}: only {len(gaps)} matching times")
            sys.exit(1)
        median, worst = statistics.median(gaps), max(gaps)
        words.append(f"race {k + 1} {name}: median {median:.2f} m, max {worst:.2f} m over {len(gaps)}")
        ok = ok and median < median_limit and worst <= max_limit
print("; ".join(words))
sys.exit(0 if ok or report else 1)
EOF
) || fail "the opponent's car did not follow: $verdict"
echo "two-player-rematch: $verdict"
echo "two-player-rematch: both raced to the results, rematched, raced again and went back to the lobby"
