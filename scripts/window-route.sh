#!/usr/bin/env bash
# Plays the first racer event in the game's SDL2 window under a virtual X
# server (xvfb-run, no window manager), driven by real X input: mouse
# clicks and arrow keys from xdotool, as a player's hand would give them.
# The route, on the menus save (the tutorial done) in a documents folder
# of its own: main menu -> career select (its tip tapped away) -> the
# racer disc -> the racer's event map (its two first-visit tips) -> the
# first event -> the car select and its OK -> the map's OK -> the event's
# details and their OK -> the loading screen -> the race, driven by the
# arrow keys and the brake to its end -> the results (window_results.png, the X root
# window) -> the career results (the rank-up tip, OK) -> back on the
# career's event map, the hub of the career (window_hub.png).
#
# Where to click comes from a headless run of the same route first: the
# program logs the centre of each layout entity a script taps (in the
# 1024 x 768 screen the layers see), which is converted to the window's
# pixels from its geometry on the X server. Each click waits for the line
# of the window run's log that names the screen it is for ("screens:
# screen N state 2" once the screen is active; "loading screen: loaded"),
# within a bound for the step and one for the whole route; a step that
# times out ends the route with exit 1 and a line naming it. After that
# line the screen runs its first frames before the click, counted by the
# program's own frames (ZARN_FRAME_TICKS=1: "frame ticks: N frames
# shown"), as the headless route waits its frames: on a loaded machine a
# moment of the clock can be a frame or two, and a tap the screen does not
# take yet is lost. A click that should change the screens and leaves them
# as they were is given again (until_left says when that is safe). In the race
# the car accelerates by itself (the save's option); the program's model
# of a person at the keys (ZARN_DRIVE_KEYS=1) logs the keys it presses and
# lets go, and the route presses them on the X server as they come. Last, both runs are compared: the same screens reached (the
# results, 47, then the map, 12, in both logs), and the pixels of the
# window's screenshots against the headless snapshots (compare.txt).
#
#   bash scripts/window-route.sh            (builds build/release as
#                                           scripts/run-main.sh does)
#   bash scripts/window-route.sh --program build/release/app/zarn \
#       --content build/release/content --out /tmp/route
#
# Writes into OUT (default build/release/window-route): headless/ (the
# reference run's snapshots, results.png and hub.png, its script and its
# log), window_results.png, window_hub.png, window.log and compare.txt.
# Environment: WINDOW_ROUTE_DRIVER (keys, the default: the race on the X
# server's keys; pad: on a virtual game pad the program plugs in and reads
# from a named pipe, ZARN_VIRTUAL_PAD: its left stick for the arrows, its
# left trigger for the brake), WINDOW_ROUTE_STEP_TIMEOUT (s a step, default 60),
# WINDOW_ROUTE_RACE_TIMEOUT (s the race, default 240),
# WINDOW_ROUTE_TIMEOUT (s the whole route, default 480), WINDOW_ROUTE_SHOTS
# (set: a screenshot of the race each second, drive_N.png).
set -euo pipefail
SELF=$(realpath "$0")
cd "$(dirname "$SELF")/.."

PROGRAM=""
CONTENT=""
OUT=""
INSIDE=0
while [ "$#" -gt 0 ]; do
  case "$1" in
    --program) PROGRAM=$2; shift 2 ;;
    --content) CONTENT=$2; shift 2 ;;
    --out) OUT=$2; shift 2 ;;
    --inside-x) INSIDE=1; shift ;;
    *) echo "window route: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
STEP_TIMEOUT=${WINDOW_ROUTE_STEP_TIMEOUT:-60}
ROUTE_TIMEOUT=${WINDOW_ROUTE_TIMEOUT:-480}
# The race is driven at a player's pace: minutes, not a step's seconds.
RACE_TIMEOUT=${WINDOW_ROUTE_RACE_TIMEOUT:-240}
DRIVER=${WINDOW_ROUTE_DRIVER:-keys}
case "$DRIVER" in
  keys | pad) ;;
  *) echo "window route: WINDOW_ROUTE_DRIVER is keys or pad, not '$DRIVER'" >&2; exit 2 ;;
esac

fail() {
  echo "window route: $*" >&2
  exit 1
}

# The window run, inside the X server ---------------------------------------

# The log's lines are consumed in order: each wait looks from the line after
# the last one matched, so a screen shown twice is waited for twice.
CURSOR=0
LOG=""
ZARN_PID=""
ROUTE_END=0

stop_program() {
  if [ -n "$ZARN_PID" ] && kill -0 "$ZARN_PID" 2>/dev/null; then
    kill "$ZARN_PID" 2>/dev/null || true
    wait "$ZARN_PID" 2>/dev/null || true
  fi
  ZARN_PID=""
}

step_fail() {
  # Keys held are let go, so the server's state does not outlive the route.
  xdotool keyup Left Right space 2>/dev/null || true
  stop_program
  echo "window route: step '$1' failed: $2 (log: $LOG)" >&2
  exit 1
}

# wait_log STEP TEXT: the next line of the log holding TEXT, within the
# step's bound and the route's.
wait_log() {
  local step=$1 text=$2 start=$SECONDS limit found bound="the step's bound"
  limit=$((SECONDS + STEP_TIMEOUT))
  if [ "$limit" -gt "$ROUTE_END" ]; then
    limit=$ROUTE_END
    bound="the route's bound of $ROUTE_TIMEOUT s"
  fi
  while :; do
    found=$(tail -n +"$((CURSOR + 1))" "$LOG" | grep -n -m1 -F -- "$text" | cut -d: -f1 || true)
    if [ -n "$found" ]; then
      CURSOR=$((CURSOR + found))
      return 0
    fi
    if ! kill -0 "$ZARN_PID" 2>/dev/null; then
      step_fail "$step" "the program ended before '$text'"
    fi
    if [ "$SECONDS" -ge "$limit" ]; then
      step_fail "$step" "no '$text' in the log within $((SECONDS - start)) s ($bound)"
    fi
    sleep 0.05
  done
}

# wait_first STEP TEXT...: the next line of the log holding any of the
# TEXTs, within the step's bound and the route's; FOUND is the TEXT it held.
wait_first() {
  local step=$1 start=$SECONDS limit bound="the step's bound" line text
  shift
  limit=$((SECONDS + STEP_TIMEOUT))
  if [ "$limit" -gt "$ROUTE_END" ]; then
    limit=$ROUTE_END
    bound="the route's bound of $ROUTE_TIMEOUT s"
  fi
  FOUND=
  while :; do
    line=0
    while IFS= read -r row; do
      line=$((line + 1))
      for text in "$@"; do
        if [[ "$row" == *"$text"* ]]; then
          CURSOR=$((CURSOR + line))
          FOUND=$text
          return 0
        fi
      done
    done < <(tail -n +"$((CURSOR + 1))" "$LOG")
    if ! kill -0 "$ZARN_PID" 2>/dev/null; then
      step_fail "$step" "the program ended before any of: $*"
    fi
    if [ "$SECONDS" -ge "$limit" ]; then
      step_fail "$step" "none of '$*' in the log within $((SECONDS - start)) s ($bound)"
    fi
    sleep 0.05
  done
}

WIN_X=0
WIN_Y=0
WIN_W=1024
WIN_H=768

# click STEP X Y: a left click at that point of the 1024 x 768 screen.
click() {
  local step=$1 px py
  px=$(awk -v x="$2" -v o="$WIN_X" -v w="$WIN_W" 'BEGIN { printf "%d", o + x * w / 1024 + 0.5 }')
  py=$(awk -v y="$3" -v o="$WIN_Y" -v h="$WIN_H" 'BEGIN { printf "%d", o + y * h / 768 + 0.5 }')
  xdotool mousemove "$px" "$py" || step_fail "$step" "xdotool cannot move the pointer"
  sleep 0.05
  xdotool mousedown 1 && sleep 0.08 && xdotool mouseup 1 || step_fail "$step" "xdotool cannot click"
}

# tap STEP TARGET: a click at the centre the headless run found for TARGET.
tap() {
  local point
  point=$(grep -m1 -F "taps: $2 at " "$OUT/headless/headless.log" | sed -n 's/.* at \([-0-9.]*\) \([-0-9.]*\) of the.*/\1 \2/p' || true)
  [ -n "$point" ] || step_fail "$1" "the headless run gave no centre of $2"
  # shellcheck disable=SC2086
  click "$1" $point
}

# frames_since LINE: the frames the window has shown since that line of
# the log, from the program's frame ticks (ZARN_FRAME_TICKS=1: "frame
# ticks: N frames shown" each time N passes a multiple of five). The count
# starts at the first tick after the line, so it is the least that can
# have been shown since (one tick may come from a turn begun before it).
frames_since() {
  tail -n +"$(($1 + 1))" "$LOG" | awk '
    /^frame ticks: [0-9]+ frames shown$/ { if (first == "") first = $3; last = $3 }
    END { print (first == "" ? 0 : last - first) }'
}

# settle FRAMES STEP [SECONDS]: the screen just shown takes a moment before
# a finger lands: SECONDS (default SETTLE_SECONDS), and FRAMES of the
# window's own frames since the line at the cursor, whichever is the
# longer. On a loaded machine the moment can be a frame or two, and a tap
# before the screen takes input is lost; the headless route taps 10 to 30
# frames after its waits. The cursor stays: the lines waited for next may
# come meanwhile.
SETTLE_SECONDS=0.4
settle() {
  sleep "${3:-$SETTLE_SECONDS}"
  wait_frames "$2" "$CURSOR" "$1"
}

# frames_pass STEP SECONDS FRAMES: SECONDS pass, and the window shows
# FRAMES frames from now, whichever is the longer.
frames_pass() {
  local mark
  mark=$(wc -l <"$LOG")
  sleep "$2"
  wait_frames "$1" "$mark" "$3"
}

# wait_frames STEP LINE FRAMES: until the window has shown FRAMES frames
# since that line of the log, within the route's bound.
wait_frames() {
  while [ "$(frames_since "$2")" -lt "$3" ]; do
    kill -0 "$ZARN_PID" 2>/dev/null || step_fail "$1" "the program ended while $3 frames were awaited"
    [ "$SECONDS" -lt "$ROUTE_END" ] || step_fail "$1" "$3 frames were not shown within the route's bound of $ROUTE_TIMEOUT s"
    sleep 0.05
  done
}

# answered TEXT FRAMES MARK: whether a line holding TEXT follows the
# cursor before the window has shown FRAMES frames after line MARK of the
# log (the cursor moves to that line); false once it has shown them
# without one.
answered() {
  local text=$1 frames=$2 mark=$3 found
  while :; do
    found=$(tail -n +"$((CURSOR + 1))" "$LOG" | grep -n -m1 -F -- "$text" | cut -d: -f1 || true)
    if [ -n "$found" ]; then
      CURSOR=$((CURSOR + found))
      return 0
    fi
    [ "$(frames_since "$mark")" -lt "$frames" ] || return 1
    kill -0 "$ZARN_PID" 2>/dev/null || return 1
    [ "$SECONDS" -lt "$ROUTE_END" ] || return 1
    sleep 0.05
  done
}

# until_left STEP SCREEN ACTION...: ACTION (a click or a tap) on the active
# SCREEN, again while no screen changes its state (the next "screens:
# screen" line: SCREEN leaving, or the screen it calls in over it) within
# RETAP_FRAMES of the window's frames, up to RETAPS times. Only for a tap
# that leaves the screen or calls another over it at once: the change
# comes within 30 frames of the tap taken (a button's press plays first),
# well within the wait, and a screen takes input only while it is active
# and in front, so a tap that comes after the change is lost, never taken
# by the screen that follows. On a loaded machine a frame is longer, so
# the change comes in fewer frames, not more.
RETAP_FRAMES=120
RETAPS=4
until_left() {
  local step=$1 screen=$2 n=0 mark
  shift 2
  mark=$(wc -l <"$LOG")
  "$@"
  while ! answered "screens: screen " "$RETAP_FRAMES" "$mark"; do
    n=$((n + 1))
    [ "$n" -le "$RETAPS" ] || step_fail "$step" "screen $screen did not take $((RETAPS + 1)) taps"
    kill -0 "$ZARN_PID" 2>/dev/null || step_fail "$step" "the program ended before screen $screen left"
    echo "window route: step '$step': screen $screen went on after the tap; tapped again"
    mark=$(wc -l <"$LOG")
    "$@"
  done
  echo "window route: step '$step': the screens changed $(frames_since "$mark") frames after the tap"
}

# shot STEP FILE REGION: a screenshot of the root window once REGION has
# stopped moving: shots 0.3 s apart until two in a row agree there (a
# screen's slide-in runs on the program's frames, which a loaded machine
# slows), at most 40 shots; the last one is kept either way.
shot() {
  local step=$1 file=$2 region=$3 tries=0 last="$2.prev.png" count
  import -window root "$file" || step_fail "$step" "no screenshot of the root window"
  while [ "$tries" -lt 40 ]; do
    sleep 0.3
    mv -f "$file" "$last"
    import -window root "$file" || step_fail "$step" "no screenshot of the root window"
    count=$(compare -metric AE -fuzz 2% -extract "$region" "$last" "$file" null: 2>&1 >/dev/null | cut -d' ' -f1 || true)
    [ "$count" != "0" ] || break
    tries=$((tries + 1))
  done
  rm -f "$last"
}

inside_x() {
  LOG="$OUT/window.log"
  ROUTE_END=$((SECONDS + ROUTE_TIMEOUT))
  local pad=""
  if [ "$DRIVER" = pad ]; then
    pad="$OUT/pad"
    rm -f "$pad"
    mkfifo "$pad"
  fi
  ZARN_VIRTUAL_PAD=$pad ZARN_DRIVE_KEYS=1 ZARN_FRAME_TICKS=1 "$PROGRAM" --window --resources="$CONTENT" \
    --documents="$OUT/window-documents" --reachability=offline >"$LOG" 2>&1 &
  ZARN_PID=$!
  trap 'stop_program' EXIT

  wait_log "main menu" "screens: screen 16 state 2"
  if [ -n "$pad" ]; then
    # The program reads the pipe from the window's opening: this open
    # finds the reader there and does not wait.
    grep -q -F "VirtualPadFeed: a virtual pad reads" "$LOG" || step_fail "main menu" "no virtual pad in the program"
    exec 3>"$pad"
  fi
  local wid geometry
  wid=$(xdotool search --onlyvisible --name '^Zarn$' | head -n1 || true)
  [ -n "$wid" ] || step_fail "main menu" "no window named Zarn on the X server"
  geometry=$(xdotool getwindowgeometry --shell "$wid")
  WIN_X=$(sed -n 's/^X=//p' <<<"$geometry")
  WIN_Y=$(sed -n 's/^Y=//p' <<<"$geometry")
  WIN_W=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
  WIN_H=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  echo "window route: window $wid at $WIN_X,$WIN_Y, $WIN_W x $WIN_H pixels"
  # Each tap below waits for its screen's frames first (settle), and the
  # taps that change the screens at once are given again when they go
  # unheard (until_left). The event chosen on the map, the loading screen's
  # tap and the achievements' OK are given once, after 20 frames, as the
  # headless route waits.
  local step
  settle 10 "main menu"
  # The career item is in front of the radial menu on this save.
  step="main menu: the career item"
  until_left "$step" 16 click "$step" 800 384
  wait_log "career select" "screens: screen 17 state 2"
  wait_log "career select: its tip" "screens: screen 58 state 2"
  settle 10 "career select: its tip"
  step="career select: the tip away"
  until_left "$step" 58 click "$step" 512 384
  wait_log "career select: the tip gone" "screens: screen 58 state 0"
  settle 10 "career select"
  step="career select: the racer disc"
  until_left "$step" 17 tap "$step" UI_CAREER_SELECT/DISC_RACER
  wait_log "event map" "screens: screen 12 state 2"
  for n in 1 2; do
    wait_log "event map: first-visit tip $n" "screens: screen 58 state 2"
    settle 10 "event map: first-visit tip $n"
    step="event map: tip $n away"
    until_left "$step" 58 click "$step" 512 384
    wait_log "event map: tip $n gone" "screens: screen 58 state 0"
  done
  settle 20 "event map"
  tap "event map: the first event" UI_EVENT_SELECT_RACER_1/EVENT_01
  # The event's buttons come in after the choice (the headless route
  # waits 40 frames); the car button is given again if it was not there.
  frames_pass "event map: the first event" 0.6 10
  step="event map: the car button"
  until_left "$step" 12 tap "$step" UI_EVENT_SELECT_RACER_1/UI_BUTTON_EVENT_SELECT/BTN_CAR
  wait_log "car select" "screens: screen 26 state 2"
  settle 10 "car select"
  step="car select: OK"
  until_left "$step" 26 tap "$step" UI_CAR_SELECT_RACER/UI_BUTTON_CAR_SELECT_RACER/BTN_OK
  wait_log "event map again" "screens: screen 12 state 2"
  settle 10 "event map again"
  step="event map: OK"
  until_left "$step" 12 tap "$step" UI_EVENT_SELECT_RACER_1/UI_BUTTON_EVENT_SELECT/BTN_OK
  wait_log "event details" "screens: screen 7 state 2"
  settle 10 "event details"
  step="event details: OK"
  until_left "$step" 7 tap "$step" UI_EVENT_DETAILS/UI_BUTTON_DUELNET_PRERACE/BTN_OK
  wait_log "loading screen" "loading screen: loaded; a tap continues"
  settle 20 "loading screen"
  click "loading screen: the tap" 512 384
  drive
  wait_log "results" "screens: screen 47 state 2"
  # By the clock alone: the results take a tap as the skip only while they
  # count up, from the first frames of the screen for 0.75 s of game time,
  # which follows the clock (a frame's step is the time it took, up to
  # 100 ms); a tap after that leaves the screen.
  sleep "$SETTLE_SECONDS"
  click "results: the count-up skipped" 512 384
  sleep 1
  shot "results" "$OUT/window_results.png" 830x72+100+40
  step="results: leave"
  until_left "$step" 47 click "$step" 512 384
  wait_log "career results" "screens: screen 44 state 2"
  wait_log "career results: the rank-up tip" "screens: screen 58 state 2"
  settle 10 "career results: the rank-up tip"
  step="career results: the tip away"
  until_left "$step" 58 click "$step" 512 384
  wait_log "career results: the tip gone" "screens: screen 58 state 0"
  settle 10 "career results"
  step="career results: OK"
  until_left "$step" 44 tap "$step" UI_RESULTS_CAREER/UI_BUTTON_OK/BTN_OK
  # The achievements the race earned (45) and the car its bounty unlocked
  # (27) come in between when the race earned them; the driving decides.
  local turn
  for turn in 1 2 3; do
    wait_first "after the career results" "screens: screen 12 state 2" "screens: screen 45 state 2" \
      "screens: screen 27 state 2"
    case "$FOUND" in
      *"screen 45 "*)
        # Given once: the achievements stay in their state while the new
        # car's offer comes in (27, over 60 frames later), and a tap again
        # could land on the offer's button there.
        settle 20 "achievements"
        tap "achievements: OK" UI_RESULTS_ACHIEVEMENTS_1/UI_BUTTON_OK/BTN_OK
        ;;
      *"screen 27 "*)
        settle 10 "new car"
        step="new car: declined"
        until_left "$step" 27 tap "$step" UI_CONFIRMATION_SHOWROOM/BTN_CANCEL
        ;;
      *) break ;;
    esac
  done
  [ "$FOUND" = "screens: screen 12 state 2" ] || wait_log "career hub" "screens: screen 12 state 2"
  # By the clock, as the results' skip: the camera behind the map moves on
  # game time, and the headless run's snapshot is 1 s of it (60 frames)
  # after the map turned active.
  sleep 1
  import -window root "$OUT/window_hub.png" || step_fail "career hub" "no screenshot of the root window"
  # Escape quits, as a player leaves.
  xdotool key Escape
  local waited=0
  while kill -0 "$ZARN_PID" 2>/dev/null; do
    [ "$waited" -lt 200 ] || step_fail "quit" "the program did not end within 10 s of Escape"
    sleep 0.05
    waited=$((waited + 1))
  done
  local rc=0
  wait "$ZARN_PID" || rc=$?
  ZARN_PID=""
  [ "$rc" -eq 0 ] || fail "the window run ended with exit $rc (log: $LOG)"
}

# The race, driven by the program's model of a person at the keys
# (ZARN_DRIVE_KEYS=1: "drive keys: KEY down" and "drive keys: KEY up",
# Left, Right and space, logged as the model presses and lets go, a
# reaction time after it saw the road), pressed on the X server as they
# come, until the race's result line: the keys go through the window's own
# key lean, as a player's do.
drive() {
  local line key action limit=$((SECONDS + RACE_TIMEOUT)) shots=0 shot_at=$SECONDS
  [ "$limit" -le "$ROUTE_END" ] || limit=$ROUTE_END
  while :; do
    # The lines after the cursor, in order; the cursor passes each one used.
    while IFS= read -r line; do
      CURSOR=$((CURSOR + 1))
      case "$line" in
        "race result:"*)
          xdotool keyup Left Right space || true
          [ "$DRIVER" != pad ] || echo "axis leftx 0" >&3
          CURSOR=$((CURSOR - 1))
          wait_log "race" "race result:"
          return 0
          ;;
        "drive keys: "*)
          key=$(cut -d' ' -f3 <<<"$line")
          action=$(cut -d' ' -f4 <<<"$line")
          if [ "$DRIVER" = pad ]; then
            # The stick pushed fully that way for an arrow, the trigger
            # pulled for the brake.
            case "$key:$action" in
              Left:down) echo "axis leftx -32767" >&3 ;;
              Right:down) echo "axis leftx 32767" >&3 ;;
              Left:up | Right:up) echo "axis leftx 0" >&3 ;;
              space:down) echo "axis lefttrigger 32767" >&3 ;;
              space:up) echo "axis lefttrigger -32768" >&3 ;;
            esac
          else
            case "$key:$action" in
              Left:down | Right:down | space:down) xdotool keydown "$key" ;;
              Left:up | Right:up | space:up) xdotool keyup "$key" ;;
            esac
          fi
          ;;
      esac
    done < <(tail -n +"$((CURSOR + 1))" "$LOG")
    kill -0 "$ZARN_PID" 2>/dev/null || step_fail "race" "the program ended during the race"
    [ "$SECONDS" -lt "$limit" ] || step_fail "race" "no 'race result:' in the log within $RACE_TIMEOUT s"
    if [ -n "${WINDOW_ROUTE_SHOTS:-}" ] && [ $((SECONDS - shot_at)) -ge 1 ]; then
      # A look at the race now and then, for a route that loses its way.
      import -window root "$OUT/drive_$((shots += 1)).png" || true
      shot_at=$SECONDS
    fi
    sleep 0.01
  done
}

if [ "$INSIDE" -eq 1 ]; then
  inside_x
  exit 0
fi

# The headless reference and the set-up ------------------------------------

BUILD=${BUILD_DIR:-build/release}
if [ -z "$PROGRAM" ]; then
  # As scripts/run-main.sh builds it.
  bash scripts/setup-deps.sh
  export CCACHE_NOHASHDIR=1
  export CCACHE_BASEDIR="$PWD"
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_BUILD_TESTS=OFF
  cmake --build "$BUILD" -j "$(nproc)" --target zarn_main make-sample-content
  "$BUILD/tools/make-sample-content" "$BUILD/content"
  PROGRAM=$BUILD/app/zarn
  CONTENT=${CONTENT:-$BUILD/content}
fi
[ -n "$CONTENT" ] || CONTENT=$(dirname "$(dirname "$PROGRAM")")/content
[ -n "$OUT" ] || OUT=$BUILD/window-route
for tool in xvfb-run xdotool import compare; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps.sh installs it)"
done
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"
SAVE=$CONTENT/saves/menus/zarn_save.sb
[ -f "$SAVE" ] || fail "no menus save at $SAVE (tools/make-sample-content writes it)"
PROGRAM=$(realpath "$PROGRAM")
CONTENT=$(realpath "$CONTENT")
rm -rf "$OUT"
mkdir -p "$OUT/headless" "$OUT/headless-documents/var" "$OUT/window-documents/var"
OUT=$(realpath "$OUT")
cp "$SAVE" "$OUT/headless-documents/var/zarn_save.sb"
cp "$SAVE" "$OUT/window-documents/var/zarn_save.sb"
BEGAN=$SECONDS

# The same route headless, the game driving the race itself: the entities'
# centres, and the results and the hub as the headless host draws them.
# The wait for the results begins late in the race (16 s, by game time).
cat >"$OUT/headless/route.script" <<'SCRIPT'
frames 2400
at 590 wait screen 16 2
at 600 tap 800 384
at 610 wait screen 17 2
at 611 wait screen 58 2
at 630 tap 512 384
at 670 tap UI_CAREER_SELECT/DISC_RACER
at 680 wait screen 12 2
at 701 wait screen 58 2
at 730 tap 512 384
at 740 wait screen 58 2
at 770 tap 512 384
at 801 wait screen 12 2
at 810 tap UI_EVENT_SELECT_RACER_1/EVENT_01
at 850 tap UI_EVENT_SELECT_RACER_1/UI_BUTTON_EVENT_SELECT/BTN_CAR
at 860 wait screen 26 2
at 910 tap UI_CAR_SELECT_RACER/UI_BUTTON_CAR_SELECT_RACER/BTN_OK
at 920 wait screen 12 2
at 950 tap UI_EVENT_SELECT_RACER_1/UI_BUTTON_EVENT_SELECT/BTN_OK
at 960 wait screen 7 2
at 990 tap UI_EVENT_DETAILS/UI_BUTTON_DUELNET_PRERACE/BTN_OK
at 1000 wait loaded
at 1020 tap 512 384
at 1021 autodrive on
at 1900 wait screen 47 2
at 1920 tap 512 384
at 1980 snapshot results
at 1990 tap 512 384
at 2000 wait screen 44 2
at 2041 wait screen 58 2
at 2070 tap 512 384
at 2080 wait screen 44 2
at 2150 tap UI_RESULTS_CAREER/UI_BUTTON_OK/BTN_OK
at 2160 wait screen 45 2
at 2190 tap UI_RESULTS_ACHIEVEMENTS_1/UI_BUTTON_OK/BTN_OK
at 2200 wait screen 27 2
at 2230 tap UI_CONFIRMATION_SHOWROOM/BTN_CANCEL
at 2240 wait screen 12 2
at 2300 snapshot hub
SCRIPT
echo "window route: the headless run of the route"
if ! timeout 300 "$PROGRAM" --resources="$CONTENT" --documents="$OUT/headless-documents" --reachability=offline \
  --script "$OUT/headless/route.script" --output "$OUT/headless" --snapshots-only >"$OUT/headless/headless.log" 2>&1; then
  fail "the headless run failed (log: $OUT/headless/headless.log)"
fi
if grep -q "was not in state\|nothing to tap\|nothing had loaded" "$OUT/headless/headless.log"; then
  grep "was not in state\|nothing to tap\|nothing had loaded" "$OUT/headless/headless.log" >&2
  fail "the headless run left the route (log: $OUT/headless/headless.log)"
fi

echo "window route: the window run under xvfb-run"
export WINDOW_ROUTE_STEP_TIMEOUT=$STEP_TIMEOUT WINDOW_ROUTE_TIMEOUT=$ROUTE_TIMEOUT WINDOW_ROUTE_RACE_TIMEOUT=$RACE_TIMEOUT \
  WINDOW_ROUTE_DRIVER=$DRIVER
# No server reset when the last client leaves (cmake/Qx.cmake says why).
timeout --kill-after=10 $((ROUTE_TIMEOUT + 30)) \
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$SELF" --inside-x --program "$PROGRAM" --content "$CONTENT" --out "$OUT" ||
  fail "the window route did not reach the career hub (log: $OUT/window.log)"
echo "window route: reached the career hub in $((SECONDS - BEGAN)) s"

# The two runs side by side. The screens: both logs show the results (47)
# active after the race's result line, and the map (12) after them.
for run in "$OUT/headless/headless.log" "$OUT/window.log"; do
  # grep reads to the end (no -q): under pipefail, a grep that quits at its
  # first match can leave sed killed by the closed pipe, and the pipe failed.
  sed -n '/^race result:/,$p' "$run" | grep -F "screens: screen 47 state 2" >/dev/null ||
    fail "no results screen (47) after the race in $run"
  sed -n '/screens: screen 47 state 2/,$p' "$run" | grep -F "screens: screen 12 state 2" >/dev/null ||
    fail "no event map (12) after the results in $run"
done
# The pixels: the results' parts that do not depend on the race (the
# title bar, the career's emblem, the inside of the rating's three stars:
# the time, the driving bonus and the 3D scene behind the panel do), and
# the whole hub, each with at most 2% of its pixels off by more than 10%.
differing() {
  compare -metric AE -fuzz 10% -extract "$3" "$1" "$2" null: 2>&1 >/dev/null | cut -d' ' -f1 || true
}
check_region() {
  local name=$1 window=$2 headless=$3 region=$4 count size
  count=$(differing "$window" "$headless" "$region")
  size=$(awk -v r="$region" 'BEGIN { split(r, a, /[x+]/); print a[1] * a[2] }')
  echo "window route: $name ($region): $count of $size pixels differ by more than 10%" | tee -a "$OUT/compare.txt"
  awk -v c="$count" -v s="$size" 'BEGIN { exit !(c ~ /^[0-9]+$/ && c * 50 <= s) }' ||
    fail "$name differs from the headless run's"
}
: >"$OUT/compare.txt"
check_region "results: title bar" "$OUT/window_results.png" "$OUT/headless/results.png" 830x72+100+40
check_region "results: career emblem" "$OUT/window_results.png" "$OUT/headless/results.png" 120x60+800+140
for star in 1 2 3; do
  check_region "results: rating star $star" "$OUT/window_results.png" "$OUT/headless/results.png" \
    "40x40+$((356 + 72 * star))+525"
done
check_region "career hub" "$OUT/window_hub.png" "$OUT/headless/hub.png" 1024x768+0+0
echo "window route: done; screenshots in $OUT"
