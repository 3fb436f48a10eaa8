#!/usr/bin/env bash
# fake-online on loopback, reached with curl's command line: the answer it
# is told to serve arrives over TLS that verifies against the CA it wrote,
# an unknown path is 404, a status route answers its status, the request
# log names what was asked for when it stops, and a bad argument is named
# and refused with exit code 2.
#   fake-online-test.sh <fake-online>
set -euo pipefail
FAKE=$1
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! command -v curl > /dev/null; then
  echo "fake-online-test: curl's command line is missing (scripts/setup-deps.sh installs it)"
  exit 1
fi

printf '{"rows":[1,2]}' > "$work/answer.json"
"$FAKE" --ca-out="$work/ca.pem" --serve=/feed="$work/answer.json" --status=/down=503 --seconds=60 \
  > "$work/out.txt" 2> "$work/err.txt" &
pid=$!
# Bounded wait for the ready line: 20 s.
for _ in $(seq 1 200); do
  grep -q '^listening on ' "$work/out.txt" 2>/dev/null && break
  sleep 0.1
done
base=$(sed -n 's/^listening on //p' "$work/out.txt")
case "$base" in
  https://127.0.0.1:*/) ;;
  *) fail "no ready line: $(cat "$work/out.txt" "$work/err.txt")"; exit 1 ;;
esac

ask() { curl --silent --show-error --max-time 10 --cacert "$work/ca.pem" -o "$work/body" -w '%{http_code}' "$@"; }
[ "$(ask "${base}feed?session=k")" = 200 ] || fail "the served route did not answer 200"
[ "$(cat "$work/body")" = '{"rows":[1,2]}' ] || fail "the served body differs: $(cat "$work/body")"
[ "$(ask "${base}missing")" = 404 ] || fail "an unknown path did not answer 404"
[ "$(ask "${base}down")" = 503 ] || fail "the status route did not answer 503"
# Without the CA the certificate is refused.
if curl --silent --max-time 10 -o /dev/null "${base}feed" 2> /dev/null; then
  fail "a client without the test CA was let in"
fi

kill -TERM "$pid"
wait "$pid" || fail "fake-online did not end cleanly on SIGTERM"
pid=
grep -qx 'GET /feed?session=k' "$work/out.txt" || fail "the request log lacks the feed request: $(cat "$work/out.txt")"
grep -qx 'GET /down' "$work/out.txt" || fail "the request log lacks the status request"

# Seeded: the walls of the events 2000001 to 2000011 for the seeded session
# only, the account service under /wal/.
: > "$work/out.txt"
"$FAKE" --seeded --ca-out="$work/ca.pem" --seconds=60 > "$work/out.txt" 2> "$work/err.txt" &
pid=$!
for _ in $(seq 1 200); do
  grep -q '^listening on ' "$work/out.txt" 2>/dev/null && break
  sleep 0.1
done
base=$(sed -n 's/^listening on //p' "$work/out.txt")
wall() {
  ask "${base}_services/json_portal.ws.php?language=en&platform=ios&version=051&getComponent=timeboard&action=locationTimeboards&session=$1&isCop=1&locationId=$2&units=kph"
}
for event in 2000001 2000011; do
  [ "$(wall SEEDED-SESSION-0001 "$event")" = 200 ] || fail "the seeded wall of $event did not answer 200"
  grep -q "\"EventId\":$event," "$work/body" || fail "the wall of $event is another's: $(cat "$work/body")"
  [ "$(grep -o '"Gamertag"' "$work/body" | wc -l)" = 3 ] || fail "the wall of $event has not three rows"
done
[ "$(wall SEEDED-SESSION-0001 2000012)" = 200 ] || fail "an unseeded event's wall did not answer"
[ "$(grep -o '"Gamertag"' "$work/body" | wc -l)" = 3 ] && fail "an unseeded event has the seeded wall"
[ "$(wall OTHER 2000001)" = 403 ] || fail "another session was let in"
[ "$(ask -H 'X-CORVID-ID: 1' -d 'mail=ann@example.com&pass=secret7' "${base}wal/authentication/expressLogin")" = 200 ] \
  || fail "the account service does not answer under /wal/"
grep -q 'SEEDED-SESSION-0001' "$work/body" || fail "the seeded login did not hand out the seeded session: $(cat "$work/body")"
kill -TERM "$pid"
wait "$pid" || fail "fake-online --seeded did not end cleanly on SIGTERM"
pid=

set +e
"$FAKE" --hostile=/x=sideways > /dev/null 2> "$work/bad.txt"
code=$?
set -e
[ "$code" = 2 ] || fail "a bad mode gave exit code $code, not 2"
grep -q 'bad argument "--hostile=/x=sideways"' "$work/bad.txt" || fail "the bad argument was not named"

[ "$failed" = 0 ] && echo "fake-online-test: passed"
exit "$failed"
