#!/usr/bin/env bash
# The online run (scripts/run-online.sh) as a test: the game from the main
# menu's friends button to a time posted from a race started at the
# Timeboard wall, against fake-online --seeded on the loopback. It passes
# when the run ends well, the services' request log holds the login, the
# wall query and the game report of the race's event with the time the
# game's log gives for the race, the game's log shows each screen reached
# (main menu, login, hub, wall, the race's results, the career results and
# the comparison after the race), the next launch opened the friends
# screens by itself with a silent login and later, from an event's details,
# the friends button opened that event's wall, and every snapshot was
# written.
#   online-run-test.sh <zarn> <make-sample-content> <fake-online> <output folder>
set -euo pipefail
PROGRAM=$1
MAKE_CONTENT=$2
FAKE=$3
OUT=$4
status=0
bash "$(dirname "$0")/../run-online.sh" "$OUT" "$PROGRAM" "$MAKE_CONTENT" "$FAKE" || status=$?
failed=0
fail() { echo "FAIL: $*"; failed=1; }
[ "$status" -eq 0 ] || fail "the run ended with status $status (see $OUT/zarn.log)"
server=$OUT/fake-online.log
game=$OUT/zarn.log
grep -q '^POST /wal/authentication/expressLogin' "$server" || fail "no login reached the services"
grep -q 'getComponent=timeboard&action=locationTimeboards&session=SEEDED-SESSION-0001&isCop=0&locationId=2000025' \
  "$server" || fail "the racer wall was not asked for"
grep -q '^GET /wal/gamereporting/submitOfflineGameReport/SEEDED-SESSION-0001?' "$server" ||
  fail "no game report reached the services"
# The time the race left (ms) and the one reported (to the nearest 10 ms).
driven=$(sed -n 's/^friends: event 2000025 driven in \([0-9]*\) ms (result 0).*/\1/p' "$game" | tail -1)
reported=$(sed -n 's/^game report persona=Ann event=2000025 time=\([0-9]*\)$/\1/p' "$server" | tail -1)
if [ -z "$driven" ] || [ -z "$reported" ]; then
  fail "the race's time (\"$driven\") or the reported time (\"$reported\") is missing"
elif [ "$(( (driven + 5) / 10 * 10 ))" != "$reported" ]; then
  fail "the report carries $reported ms, the race took $driven ms"
fi
for screen in 16 62 64 65 47 44 68; do
  grep -q "^HeadlessHost: line [0-9]*: screen $screen in state 2$" "$game" || fail "screen $screen was never reached"
done
# The next launch: the friends screens without a tap, signed in silently.
grep -q "^HeadlessHost: line [0-9]*: screen 64 in state 2$" "$OUT/zarn-restart.log" ||
  fail "the next launch did not open the friends screens (see $OUT/zarn-restart.log)"
grep -q '^POST /wal/authentication/silentLogin' "$server" || fail "the next launch did not sign in silently"
# Then from the main menu through the racer map to an event's details,
# whose friends button opens the wall of that event.
for screen in 16 17 12 7 65; do
  grep -q "^HeadlessHost: line [0-9]*: screen $screen in state 2$" "$OUT/zarn-restart.log" ||
    fail "the next launch never reached screen $screen"
done
[ "$(grep -c 'locationId=2000025' "$server")" -ge 3 ] || fail "the details' friends button did not ask for the event's wall"
grep -q "the login is kept in a private file" "$game" || fail "the game did not say where the login is kept"
for shot in menu login hub wall race results comparison restart details details_wall; do
  [ -s "$OUT/online_$shot.png" ] || fail "no snapshot online_$shot.png"
done
exit "$failed"
