#!/usr/bin/env bash
# The friends' Timeboard wall in a headless run of the program against
# fake-online's seeded services on a free loopback port: the content tool's
# friends_timeboard.script logs in with the seeded account and opens the
# wall; the run ends well, the wall of the first police event was asked for
# the police side, and the snapshot "timeboard.png" shows three rows of
# text on the wall's list.
#   friends-headless.sh <zarn> <make-sample-content> <fake-online> <output folder>
# The output folder keeps the snapshot and both logs of the last run.
set -euo pipefail
# shellcheck source=scripts/tests/sample-content.sh
source "$(dirname "$0")/sample-content.sh"
# shellcheck source=scripts/tests/fake-online.sh
source "$(dirname "$0")/fake-online.sh"
PROGRAM=$1
MAKE_CONTENT=$2
FAKE=$3
OUT=$4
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

# The account's stored login goes to a folder of the run's own.
status=0
XDG_DATA_HOME="$work/data" "$PROGRAM" --resources="$work/content" --documents="$work/documents" \
  --DuelnetServiceURL="$base" --CorvidServiceURL="${base}wal/" --ca_file="$work/ca.pem" \
  --script "$work/content/scripts/friends_timeboard.script" --output "$OUT" --snapshots-only \
  > "$OUT/zarn.log" 2>&1 || status=$?
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

failed=0
fail() { echo "FAIL: $*"; failed=1; }
[ "$status" -eq 0 ] || fail "the run ended with status $status (see $OUT/zarn.log)"
grep -q 'getComponent=timeboard&action=locationTimeboards&session=SEEDED-SESSION-0001&isCop=1&locationId=2000001' \
  "$OUT/fake-online.log" || fail "the first police event's wall was not asked for (see $OUT/fake-online.log)"
[ -s "$OUT/timeboard.png" ] || fail "no snapshot timeboard.png"
if [ -s "$OUT/timeboard.png" ]; then
  python3 - "$OUT/timeboard.png" <<'PY' || fail "the snapshot does not show three rows of text"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
pos, chunks, width, height = 8, b"", 0, 0
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        assert depth == 8 and colour in (2, 6), "an 8-bit RGB or RGBA snapshot"
        channels = 3 if colour == 2 else 4
    elif kind == b"IDAT":
        chunks += body
    pos += 12 + length
raw = zlib.decompress(chunks)
stride = width * channels
rows, previous = [], bytearray(stride)
for y in range(height):
    line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
    kind, cur = line[0], bytearray(line[1:])
    for x in range(stride):
        a = cur[x - channels] if x >= channels else 0
        b = previous[x]
        c = previous[x - channels] if x >= channels else 0
        if kind == 1: cur[x] = (cur[x] + a) & 255
        elif kind == 2: cur[x] = (cur[x] + b) & 255
        elif kind == 3: cur[x] = (cur[x] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            cur[x] = (cur[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(cur)
    previous = cur
# The player names' column of the wall's list (x 240 to 470 of 1024), in
# bands of 76 points from its top edge (264 of 768): a row shows its field
# and bright text on it.
def bright(y0, y1):
    count = 0
    for y in range(y0 * height // 768, y1 * height // 768):
        line = rows[y]
        for x in range(240 * width // 1024, 470 * width // 1024):
            r, g, b = line[x * channels:x * channels + 3]
            if r > 200 and g > 200 and b > 200:
                count += 1
    return count
found = [bright(264 + 77 * k, 264 + 77 * k + 36) for k in range(4)]
print("bright text pixels in the first four rows' name fields:", found)
assert all(n > 20 for n in found[:3]), "three rows with their names"
assert found[3] <= 20, "no fourth row"
PY
fi
exit "$failed"
