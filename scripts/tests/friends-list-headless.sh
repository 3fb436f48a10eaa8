#!/usr/bin/env bash
# The friends list and the recommendations in a headless run of the program
# against fake-online's seeded services on a free loopback port: the content
# tool's friends_list.script logs in with the seeded account, opens the
# friends list and then the recommendations. The run ends well, the friends'
# data and the waiting requests were asked for, "friends.png" shows Bo's row
# with his remove button only and Cy's request with accept and decline,
# and "recommends.png" the feed's two stories.
#   friends-list-headless.sh <zarn> <make-sample-content> <fake-online> <output folder>
# The output folder keeps the snapshots and both logs of the last run.
set -euo pipefail
# shellcheck source=scripts/tests/sample-content.sh
source "$(dirname "$0")/sample-content.sh"
# shellcheck source=scripts/tests/fake-online.sh
source "$(dirname "$0")/fake-online.sh"
PROGRAM=$1
MAKE_CONTENT=$2
FAKE=$3
OUT=$4
HERE=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
rm -rf "$OUT"
mkdir -p "$OUT" "$work/documents" "$work/data"
sample_content "$MAKE_CONTENT" "$work/content"
"$FAKE" --seeded --ca-out="$work/ca.pem" --seconds=600 > "$OUT/fake-online.log" 2>&1 &
pid=$!
base=$(fake_online_base "$OUT/fake-online.log") ||
  { echo "FAIL: fake-online did not start: $(cat "$OUT/fake-online.log")"; exit 1; }
status=0
XDG_DATA_HOME="$work/data" "$PROGRAM" --resources="$work/content" --documents="$work/documents" \
  --DuelnetServiceURL="$base" --CorvidServiceURL="${base}wal/" --ca_file="$work/ca.pem" \
  --script "$work/content/scripts/friends_list.script" --output "$OUT" --snapshots-only \
  > "$OUT/zarn.log" 2>&1 || status=$?
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
failed=0
fail() { echo "FAIL: $*"; failed=1; }
[ "$status" -eq 0 ] || fail "the run ended with status $status (see $OUT/zarn.log)"
grep -q 'getComponent=friends&action=GetFriendData' "$OUT/fake-online.log" ||
  fail "the friends' data were not asked for (see $OUT/fake-online.log)"
grep -q '/wal/messaging/getMessages' "$OUT/fake-online.log" ||
  fail "the waiting requests were not asked for (see $OUT/fake-online.log)"
# Pixels counted in rectangles of the snapshots (the sample layout's rows
# are 76 high from y 200; accept at x 652, decline at x 728, names from x 240).
counts() { python3 "$HERE/png_pixels.py" "$@" | tr '\n' ' '; }
if [ -s "$OUT/friends.png" ]; then
  read -r boAccept cyAccept boDecline cyDecline boName cyName third <<< "$(counts "$OUT/friends.png" \
    652 208 712 268 green 652 284 712 344 green 728 208 788 268 red 728 284 788 344 red \
    240 204 630 234 bright 240 280 630 310 bright 240 356 630 386 bright)"
  [ "$boAccept" -eq 0 ] || fail "the friend's row shows an accept button"
  [ "$cyAccept" -gt 1000 ] || fail "the request's row shows no accept button"
  [ "$boDecline" -gt 1000 ] && [ "$cyDecline" -gt 1000 ] || fail "a row without its decline button"
  [ "$boName" -gt 20 ] && [ "$cyName" -gt 20 ] || fail "a row without its name"
  [ "$third" -le 20 ] || fail "a third row"
else
  fail "no snapshot friends.png"
fi
if [ -s "$OUT/recommends.png" ]; then
  read -r first second third <<< "$(counts "$OUT/recommends.png" \
    240 204 790 236 bright 240 280 790 312 bright 240 356 790 388 bright)"
  [ "$first" -gt 20 ] && [ "$second" -gt 20 ] || fail "the feed's two stories are not shown"
  [ "$third" -le 20 ] || fail "a third story"
else
  fail "no snapshot recommends.png"
fi
exit "$failed"
