#!/usr/bin/env bash
# The headless race runner on the generated content: every event below
# published/event/ (the kit's too, once there) raced twice in one process
# and once more on one core gives the same digests; an event file that is
# not an event is a failed run in the trace, not a failed runner; the
# tutorial from a fresh save reaches its result alike every time; a bad
# argument is named and refused.
#   race-runner-test.sh <race-runner> <make-sample-content>
# RACE_RUNNER_TEST_FRAMES sets the frame limit of each run (default 600:
# two digests; the sanitizer build runs about 30 frames a second);
# RACE_RUNNER_TUTORIAL_FRAMES the tutorial's (default 6000).
set -euo pipefail
# shellcheck source=scripts/tests/sample-content.sh
source "$(dirname "$0")/sample-content.sh"
RUNNER=$1
MAKE_CONTENT=$2
FRAMES=${RACE_RUNNER_TEST_FRAMES:-600}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

sample_content "$MAKE_CONTENT" "$work/content"
# Not a prefab file at all: the run must fail cleanly and the rest go on.
printf 'not an event' > "$work/content/published/event/zz_not_an_event.prefabs.sb"

# run <trace> [runner options...] [-- command prefix...]: every event.
run() {
  local out=$1
  shift
  local options=() prefix=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  [ "$#" -gt 0 ] && shift
  prefix=("$@")
  local status=0
  "${prefix[@]}" "$RUNNER" --content "$work/content" --seed 7 --max-frames "$FRAMES" "${options[@]}" \
    --output "$out" . || status=$?
  [ "$status" -eq 0 ] || fail "the runner ended with $status (${prefix[*]:-}${options[*]:-}; 3: the digests differ)"
}

# Event names and digest lists, in trace order.
sequence() { grep -o '"event":"[^"]*"\|"digests":\[[^]]*\]' "$1" || true; }

run "$work/twice.json" --repeat 2
run "$work/one_core.json" -- taskset -c 0

# The first of each pair of repeats against the single-core run.
sequence "$work/twice.json" | awk 'NR % 4 == 1 || NR % 4 == 2' > "$work/twice.seq"
sequence "$work/one_core.json" > "$work/one_core.seq"
[ -s "$work/one_core.seq" ] || fail "the trace names no event"
if ! diff -u "$work/twice.seq" "$work/one_core.seq"; then
  fail "a run on one core gave other digests than the runs in one process"
fi
grep -q '"event":"police_chase_test"' "$work/one_core.json" || fail "the police chase was not run"
if ! grep -o '"event":"zz_not_an_event"[^}]*' "$work/one_core.json" | grep -q '"outcome":"failed"'; then
  fail "a file that is not an event was not a failed run"
fi
# Every event that loaded has a digest at each 300th frame it reached.
if grep -o '"outcome":"frame_limit"[^]]*\]' "$work/one_core.json" | grep -q '"digests":\[\]'; then
  fail "a run that reached its frame limit has no digest"
fi

# The tutorial from a fresh save, answered by its script: to the result,
# twice alike in one process and alike on one core.
tutorial_frames=${RACE_RUNNER_TUTORIAL_FRAMES:-6000}
for prefix in "" "taskset -c 0"; do
  out="$work/tutorial${prefix:+_one_core}.json"
  status=0
  $prefix "$RUNNER" --content "$work/content" --seed 7 --max-frames "$tutorial_frames" --tutorial --repeat 2 \
    --output "$out" kit/sirenrun_tutorial || status=$?
  [ "$status" -eq 0 ] || fail "the tutorial's runner ended with $status (${prefix:-one process}; 3: the digests differ)"
  [ "$(grep -o '"outcome":"result"' "$out" | wc -l)" -eq 2 ] || fail "the tutorial did not reach its result (${prefix:-one process})"
done
if [ "$(sequence "$work/tutorial.json" | sed -n 2p)" != "$(sequence "$work/tutorial_one_core.json" | sed -n 2p)" ]; then
  fail "the tutorial on one core gave other digests than in one process"
fi

status=0
"$RUNNER" --seed not-a-number > /dev/null 2> "$work/usage.txt" || status=$?
[ "$status" -eq 2 ] || fail "a bad --seed ended with $status, not 2"
grep -q -- "--seed" "$work/usage.txt" || fail "a bad --seed was not named"

exit $failed
