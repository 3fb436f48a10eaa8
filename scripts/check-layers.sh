#!/usr/bin/env bash
# Checks the walls between the layers. Every library shares the core/src
# include root, so the link graph alone cannot stop a lower layer from
# including a higher one's header: these tables do. Every crossing is printed
# as "file:line: text   (reason)" and the script fails.
#
#   bash scripts/check-layers.sh [ROOT]          checks the tree at ROOT
#                                                (default: this repository)
#   bash scripts/check-layers.sh --pending [ROOT]
#                                                prints today's crossings of
#                                                the game's floors in the
#                                                format of the pending list
#   bash scripts/check-layers.sh --update-pending [ROOT]
#                                                rewrites the pending list
#                                                and the cycles list from the
#                                                tree, keeping the reasons of
#                                                groups and cycles that remain
#   bash scripts/check-layers.sh --graph [ROOT]  prints the include graph of
#                                                the folders of app/src, with
#                                                counts, and its cycles, with
#                                                and without the pending
#                                                crossings
#
# The engine (core/, modules/) has one table of folders and the include
# prefixes each may not use. The game (app/src) has floors: every file of
# app/src sits on one floor and may include app/src files of its own floor
# or lower only. Crossings of the floors that are known and not yet mended
# are listed in scripts/layers-pending.txt (of ROOT); a listed crossing
# passes, any other fails, and a listed one that no longer exists fails
# too, so the list only shrinks.
#
# The folders of app/src form a graph of their includes, each folder that
# directly holds files a node of its own (zarn/event/description apart from
# zarn/event), so that a file of a lower floor kept in a higher area's folder
# without a row shows as the cycle it makes. A folder whose files the rows put
# on two floors or more (each row saying why) is a node a floor, written
# folder@floor: the floors already order those files. Once the pending crossings are mended that
# graph is to have no cycle: a cycle left with them taken out fails unless
# scripts/layers-cycles.txt lists it, and a listed cycle that is gone fails,
# so that list only shrinks too.
set -euo pipefail
MODE=check
case "${1:-}" in
  --pending | --update-pending | --graph)
    MODE=${1#--}
    shift
    ;;
  -*)
    echo "check-layers: unknown option $1 (--pending, --update-pending, --graph)" >&2
    exit 2
    ;;
esac
ROOT=${1:-"$(dirname "$0")/.."}
cd "$ROOT"
PENDING_LIST=scripts/layers-pending.txt
CYCLES_LIST=scripts/layers-cycles.txt

# folder | prefixes (space-separated) its files may not include.
# A prefix ending in ">" is a system header, matched as <name>; one ending in
# "/>" matches every header below that folder.
RULES=(
  "core|app/ modules/"
  "modules|app/"
  "core/src/vectormath|qx/ microedition/ platform/"
  "core/src/qx|platform/ app/ modules/"
  "core/src/qx/log|qx/debug/ qx/serialization/ qx/componentsold/ microedition/"
  "core/src/qx/serialization|qx/debug/ qx/componentsold/ microedition/ qx/Layer qx/Task.h"
  "core/src/microedition|platform/ qx/componentsold/"
  "core/src/platform/posix|platform/opengles/ platform/linux/ microedition/ qx/componentsold/ qx/serialization/"
  "core/src/platform/opengles|platform/linux/"
  # Locks and threads: the engine's own types outside core/src/platform.
  "core/src/qx|<pthread.h> <mutex> <condition_variable> <shared_mutex>"
  "core/src/microedition|<pthread.h> <mutex> <condition_variable> <shared_mutex>"
)
# Headers only: no system thread header reaches every unit that includes an
# engine header (a .cpp may use <thread> for std::this_thread).
HEADER_RULES=(
  "core/src/qx|<thread>"
  "core/src/microedition|<thread>"
)
# Headers only: the operating system's and the platform libraries' headers
# (those core/src/platform uses, and their kin) stay behind the platform
# door, so no unit gets them by including an engine or game header.
SYSTEM_HEADERS="<sys/> <unistd.h> <pthread.h> <fcntl.h> <dlfcn.h> <dirent.h> <sched.h> <spawn.h> <malloc.h>
  <endian.h> <netinet/> <arpa/> <EGL/> <GLES/> <SDL2/> <SDL.h> <png.h> <ft2build.h> <fontconfig/>
  <libavcodec/> <libavformat/> <libavutil/> <libswscale/> <sanitizer/>"
SYSTEM_HEADER_FOLDERS=(core/src modules app/src)
SYSTEM_HEADER_DOORS=(core/src/platform app/src/platform)
# folders (space-separated) | ERE | why: what no include shows. A line of
# the folders' files that matches the expression is a crossing too.
SIMULATION_FOLDERS="app/src/zarn/physics app/src/zarn/track app/src/zarn/objects app/src/zarn/traffic app/src/zarn/car
  app/src/zarn/driveractions app/src/zarn/powerups app/src/zarn/lighting app/src/zarn/queries app/src/zarn/cameras
  app/src/zarn/rendering app/src/zarn/sound app/src/zarn/layers/simulation app/src/zarn/event/simulation"
RACE_RULES_FOLDERS="app/src/zarn/event app/src/zarn/layers/scene"
TEXT_RULES=(
  "$SIMULATION_FOLDERS|SetSimulationHost|GetSimulationHost[[:space:]]*\([[:space:]]*\)|the simulation finds the game's host through its scene (GetSimulationHost(actor)), which the scene's builder hands in: a process-wide host would let it reach the application again"
  "$SIMULATION_FOLDERS $RACE_RULES_FOLDERS|SpecialObjectComponent::[GS]etManager[[:space:]]*\(|a track's slots report to the road-object record of their scene's host, and the race scene frees the record its builder gave it: a process-wide record would tie every race to the one the application set"
  "$SIMULATION_FOLDERS $RACE_RULES_FOLDERS|SetRaceWorldSource|AnimatedMeshComponent::GetRaceWorldSource|scene content joins the world of its own race through its scene (rendering::GetRaceWorldSource(actor)), which the scene's builder hands in: a process-wide source answers for whichever race is current"
  "$SIMULATION_FOLDERS $RACE_RULES_FOLDERS|TrackCollidableComponent::SetServices|a prop tumbles and snaps through the services of its own scene (the scene's context), which the scene's builder hands in: process-wide services would serve every race at once"
)

# The floors of app/src, lowest first.
FLOORS=("" "foundation" "simulation" "race rules" "two-player race" "presentation" "application")
# Files on these floors include nothing of the engine's platform layer.
PLATFORM_FREE_BELOW=5

# path | floor | why, for a row that is not where its area's folder sits.
# A path ending in "/" is a folder (the deepest row holding a file wins);
# one without an extension is a class's files (.h, .cpp, ...); one with an
# extension is that file alone. Paths are below app/src.
FLOOR_ROWS=(
  # 1 foundation: shared helpers, content and its descriptions, the save,
  #   tunings.
  "general/|1"
  "zarn/gamedata/|1"
  "zarn/save/|1"
  "zarn/debug/|1"
  "zarn/common/|1|plain helpers of every area (the device tier, the seeded generator) and the application's event ids, so that the layers need not include the application"
  "zarn/event/description/|1|the race descriptions gamedata/ reads with the careers"
  "zarn/event/records/|1|the race area's records: a race's rating (kept by the progression records), its result as the achievements read it, the area's event ids (plain constants; the race outcome events of the simulation floor take theirs from it) and its log channel (the descriptions write to it)"
  "zarn/car/description/|1|the car's content description, read by the careers and the debug editor"
  "zarn/ui/LocaleUtilities|1|the languages and the race-time format: engine only, used by the race texts and at start-up"
  "zarn/ui/UILog|1|the log channel of LocaleUtilities"
  "zarn/ui/EventIds|1|the gesture event ids, plain constants"
  "zarn/layers/FadeLayer.h|1|the fade layer's interface, engine only: the screens' more-games fade puts one over them"
  "zarn/powerups/PowerUpEvent|1|the gadget notices a driver posts, plain event records: the gadget-success achievements tell the success event by its class"
  "zarn/powerups/ids/|1|the gadgets' numbers and event ids, plain constants the gadget notices take theirs from"
  "zarn/ui/ScreenIds|1|the game's screen ids, plain constants the race states and the results name"
  "zarn/ui/DialogOptions|1|a dialog's text, buttons' callbacks and flags, plain data the two-player helpers prepare for their screens"
  "general/http/duelnet/DuelnetUtilities|1|the comparison services' id tables, which the content loader names, and the game reports: plain data, engine only"
  "general/http/duelnet/DuelnetIDs.h|1|the comparison services' event and vehicle numbers, plain constants"
  "general/http/duelnet/EventDetails.h|1|one event's comparison statistics, plain data the game reports read"
  "general/http/duelnet/DriverDetails.h|1|a driver's career standing, plain data the game reports read"
  # 2 simulation: the race world's objects and what they drive.
  "zarn/physics/|2"
  "zarn/track/|2"
  "zarn/objects/|2"
  "zarn/traffic/|2"
  "zarn/car/|2"
  "zarn/driveractions/|2"
  "zarn/powerups/|2"
  "zarn/lighting/|2"
  "zarn/queries/|2"
  "zarn/cameras/|2|track, environment and cameras are one subsystem: the car implements ICameraCar and shakes the camera, the race states pick the controllers; needs nothing above track/"
  "zarn/rendering/|2|effects, particles, animated meshes and cutscenes are components of the race scene that the car and the race states drive; needs nothing above track/"
  "zarn/sound/|2|the car, its crashes and the traffic play through the sound manager; needs nothing above general/"
  "zarn/layers/simulation/|2|what the race layer asks of the driver actions (driveractions/ implements it) and the flags of the race scene's spawn check, which the simulation asks through track::IRaceScene"
  "zarn/event/simulation/|2|what the race rules tell the simulation: an AI controller's gadget charge (car/ai/AICarController implements it), the successes the modes post to the player's car, which the driver actions pay for, the race state change the driver actions read, and where the traffic, the gadgets and the AI take their seeds"
  "zarn/debug/Cheats.cpp|2|the cheats' progression actions change the progression, options, achievements and save (gamedata/, save/), which read the tunings beside the cheats in debug/"
  "zarn/debug/CarEditor|2|the car editor reads and writes the car's components and attaches the body and grip-curve editors; the car's driver attaches it"
  "zarn/debug/RigidBodyEditor|2|edits a physics body of the race world"
  "zarn/debug/PhysicsWorldEditor|2|edits the race's physics world"
  "zarn/debug/CameraControllerManagerEditor|3|switches the race scene's in-game views; the event loader attaches it"
  "zarn/ui/SwipeEvent|2|the swipe records the player's controller reads, plain data"
  "zarn/ui/InterfaceEventListeners|2|the screen factory's listener list, which the player's controller joins at construction; LayoutLayerFactory.cpp defines it"
  # 3 race rules: the modes, their states and the race scene.
  "zarn/event/|3"
  "zarn/layers/scene/|3|the race scene and its log channel, what the race layer asks of the race component (event/race/RaceComponentAdapter implements it) and of the player's side (the race layer implements it), and the plain base of the tasks that build a layer behind the loading screen, from which the event loader derives"
  "zarn/multiplayer/ZARNSessionData|3|the two-player session's records a two-player race is built from, plain data the event loader copies from the flow"
  "zarn/multiplayer/Opponent|3|a player's record in the session's race records, plain data"
  "zarn/multiplayer/HostResult|3|the result record the race end fills and reads, plain data; the flow sends it"
  "zarn/multiplayer/RaceUpdate|3|the host's race-state record the chases fill and apply, plain data; the flow sends it"
  "zarn/multiplayer/MultiplayerLog|3|the log channels of the two-player records above, engine only"
  "zarn/multiplayer/records/Settings|3|the two-player race's tuning values and debug switches, engine only; the race's player controller reads its AI switch"
  "multiplayer/data/|3|the transport's datagram, link status and session records, plain data the transport's events carry"
  "multiplayer/Peer|3|a session participant's record, plain data the transport's events carry"
  "multiplayer/Settings|3|the transport's tuning values, plain data the settings event carries"
  # 4 two-player race.
  "zarn/multiplayer/|4"
  "multiplayer/|4|the two-player transport and session, under zarn/multiplayer/"
  # 5 presentation: layers, HUD, input, screens.
  "zarn/layers/|5"
  "zarn/ui/|5"
  "zarn/mainmenu/|5"
  "zarn/showroom/|5"
  "zarn/minimap/|5"
  "zarn/carmarkers/|5"
  "zarn/floatymessages/|5"
  "zarn/tips/|5"
  "zarn/Application.h|5|GetApplication() is open to the screens, not below them; Application.cpp, which builds the screens, is on floor 6"
  "general/views/|5|the platform's video and web views, shown by the screens only"
  "general/rendering/RenderToImage|5|reads the GL frame buffer back, for the screens"
  "general/http/|5|the online code: reached from the presentation floor and above only"
  "microedition/|5|the online web-service toolkit (app/src/microedition): reached from the presentation floor and above only"
  "zarn/AnimatedModelComponent|5|the sample program's scene"
  "zarn/ControlsLayer|5|the sample program's layers"
  "zarn/DemoLayers|5|the sample program's layers"
  "zarn/LayoutOverlayLayer|5|the sample program's layers"
  "zarn/LevelBar|5|the sample program's layers"
  "zarn/SceneLayer|5|the sample program's layers"
  "zarn/TrackLayer|5|the sample program's layers"
  # 6 application: start-up, the screens' wiring and the loaders' hand-back.
  "zarn/Application.cpp|6"
  "zarn/ApplicationLog|6"
  "zarn/ApplicationScreens|6|the screens' services over the application: the pause, options and new-car screens reach the race, sound, options and progression through them"
  "zarn/ApplicationDuelnet|6|the friends screens' query machine over the application: its progression, save, return screen and options"
  "zarn/ApplicationAchievements|6|the achievements' hooks into the running game: the race layer's race, the player driver and its car, the analytics service, the content's tiers"
  "zarn/ApplicationSimulationHost|6|the application as the race world's host: answers from its race layer and the race rules"
  "zarn/ComponentTypes|6|registers every component type by name at start-up, up to the race modes"
  "zarn/DemoApplication|6|the sample program's application"
  "zarn/GameEventIds.cpp|6|checks every area's event ids against each other, so it includes every area"
  "zarn/event/loading/EventLoaderTask.cpp|6|the loaders' hand-back: builds the race with its layer, HUD and two-player monitors and hands the layer to the loading screen"
  "platform/|6|the program: options, host and main"
)

failures=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# pattern_of <prefix>: the include line that uses the prefix, as an ERE.
pattern_of() {
  local prefix=$1
  if [[ $prefix == \<*/\> ]]; then
    pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*${prefix%>}"
  elif [[ $prefix == \<* ]]; then
    pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*${prefix//./\\.}"
  else
    pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]${prefix//./\\.}"
  fi
}

# check <folder> <prefixes> <name-pattern...>: one search for all the
# prefixes (the check runs first in CI), then each hit is told its prefix.
check() {
  local folder=$1 prefixes=$2
  shift 2
  [ -d "$folder" ] || return 0
  local prefix all="" hit text
  for prefix in $prefixes; do
    pattern_of "$prefix"
    all+="${all:+|}($pattern)"
  done
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    text=${hit#*:}
    text=${text#*:}
    for prefix in $prefixes; do
      pattern_of "$prefix"
      if [[ $text =~ $pattern ]]; then
        echo "$hit   (${folder} may not include ${prefix})"
        failures=$((failures + 1))
        break
      fi
    done
  done < <(find "$folder" "${prune[@]}" -type f \( "$@" \) -print0 | sort -z | xargs -0 -r grep -n -H -E "$all" || true)
}

# check_text <folders> <ERE> <why>: every line of the folders' sources that
# matches.
check_text() {
  local folders=$1 pattern=$2 why=$3 folder hit
  for folder in $folders; do
    [ -d "$folder" ] || continue
    while IFS= read -r hit; do
      [ -n "$hit" ] || continue
      echo "$hit   ($why)"
      failures=$((failures + 1))
    done < <(find "$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' -o -name '*.inl' \) \
      -print0 | sort -z | xargs -0 -r grep -n -H -E "$pattern" || true)
  done
}

# The game's floors. Writes the files no row places to $tmp/unplaced, every
# crossing to $tmp/crossings (its pending-list entry and group), those the
# list does not name to $tmp/unlisted, the list's stale entries to
# $tmp/stale, the count of listed ones to $tmp/listed and the groups'
# reasons to $tmp/reasons; or, with "graph", prints the folder graph.
app_floors() {
  local mode=$1
  : > "$tmp/files"
  : > "$tmp/includes"
  if [ -d app/src ]; then
    (cd app/src && find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' -o -name '*.inl' \) |
      sed 's|^\./||' | LC_ALL=C sort) > "$tmp/files"
    (cd app/src && tr '\n' '\0' < "$tmp/files" |
      xargs -0 -r grep -n -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' || true) > "$tmp/includes"
  fi
  local i
  for ((i = 1; i < ${#FLOORS[@]}; i++)); do echo "$i|${FLOORS[$i]}"; done > "$tmp/floors"
  printf '%s\n' "${FLOOR_ROWS[@]}" > "$tmp/rows"
  if [ -f "$PENDING_LIST" ]; then cp "$PENDING_LIST" "$tmp/pending"; else : > "$tmp/pending"; fi
  if [ -f "$CYCLES_LIST" ]; then cp "$CYCLES_LIST" "$tmp/cycles-list"; else : > "$tmp/cycles-list"; fi
  LC_ALL=C awk -v mode="$mode" -v out="$tmp" -v list="$PENDING_LIST" -v platform_free_below="$PLATFORM_FREE_BELOW" \
    -v floors_file="$tmp/floors" -v rows_file="$tmp/rows" -v files_file="$tmp/files" -v pending_file="$tmp/pending" \
    -v cycles_list="$CYCLES_LIST" -v cycles_file="$tmp/cycles-list" '
    FILENAME == floors_file { split($0, f, "|"); floor_name[f[1] + 0] = f[2]; next }
    FILENAME == rows_file { split($0, r, "|"); row[r[1]] = r[2] + 0; next }
    FILENAME == files_file {
      file[$0] = 1
      # A folder whose files the rows put on more than one floor.
      fr = row_of($0)
      if (fr != "") {
        d = $0
        if (!sub(/\/[^\/]*$/, "", d)) d = "."
        if ((d in folder_floor) && folder_floor[d] != row[fr]) split_folder[d] = 1
        folder_floor[d] = row[fr]
      }
      next
    }
    FILENAME == pending_file {
      if ($0 ~ /^## /) { group = substr($0, 4); key = group; sub(/: .*/, "", key); reason[key] = group; next }
      if ($0 ~ /^[ \t]*(#|$)/) next
      listed[$1 " " $2] = FNR
      next
    }
    FILENAME == cycles_file {
      if ($0 ~ /^## /) { cycle_why = substr($0, 4); next }
      if ($0 ~ /^[ \t]*(#|$)/) next
      k = members_key($0)
      cycle_listed[k] = FNR
      cycle_reason[k] = cycle_why
      cycle_why = ""
      next
    }
    # The deepest row holding a path: the file, its class, its folders.
    function row_of(p,   d, s) {
      if (p in row_key) return row_key[p]
      if (p in row) return row_key[p] = p
      s = p
      if (sub(/\.[^.\/]*$/, "", s) && (s in row)) return row_key[p] = s
      d = p
      while (sub(/[^\/]+\/?$/, "", d) && d != "")
        if (d in row) return row_key[p] = d
      return row_key[p] = ""
    }
    function floor_label(n) { return "floor " n " " floor_name[n] }
    # The node of a file of app/src in the folder graph: the folder that
    # holds it, so that a sub-folder is a node apart from its parent; in a
    # folder whose files sit on two floors or more (a row of the table, with
    # its reason, puts a file on another floor than its neighbours), the
    # folder and the floor, as "folder@floor".
    function folder(p,   d) {
      d = p
      if (!sub(/\/[^\/]*$/, "", d)) d = "."
      if ((d in split_folder) && row_of(p) != "") return d "@" row[row_of(p)]
      return d
    }
    function crossing(p, line, text, header, why, group,   k) {
      k = "app/src/" p " " header
      if (k in report) report[k] = report[k] "\n"
      report[k] = report[k] "app/src/" p ":" line ":" text "   (" why ")"
      print k SUBSEP group > (out "/crossings")
    }
    {
      # path:line:text of one include.
      p = $0; sub(/:.*/, "", p)
      rest = substr($0, length(p) + 2)
      line = rest; sub(/:.*/, "", line)
      text = substr(rest, length(line) + 2)
      if (!match(text, /["<][^">]+[">]/)) next
      header = substr(text, RSTART + 1, RLENGTH - 2)
      if ((header in file) && folder(p) != folder(header)) {
        # Every include between folders is an edge of the graph; those the
        # pending list names are left out of the graph the check holds free
        # of cycles, as they are to be mended.
        e = folder(p) " -> " folder(header)
        edge[e]++
        if (("app/src/" p " " header) in listed) edge_listed[e]++
        else if (++kept[e] <= 4) kept_include[e, kept[e]] = "app/src/" p ":" line ":" text
      }
      from = row_of(p)
      if (from == "") next
      if (header in file) {
        to = row_of(header)
        if (to == "" || row[to] == row[from]) next
        pair[row[from] " " floor_name[row[from]] " -> " row[to] " " floor_name[row[to]] (row[to] > row[from] ? "   (upward)" : "")]++
        if (row[to] < row[from] || mode == "graph") next
        crossing(p, line, text, header,
                 from " (" floor_label(row[from]) ") may not include " to " (" floor_label(row[to]) ")",
                 row[from] " " floor_name[row[from]] " -> " row[to] " " floor_name[row[to]] " (" to ")")
      } else if (mode != "graph" && header ~ /^platform\// && row[from] < platform_free_below) {
        crossing(p, line, text, header,
                 from " (" floor_label(row[from]) ") may not include platform/ (below " floor_label(platform_free_below) ")",
                 row[from] " " floor_name[row[from]] " -> platform/")
      }
    }
    # The graph to walk: every edge ("all") or those left once the pending
    # crossings are mended ("kept"); the targets of each folder sorted, so that
    # the cycle printed is the same on every run.
    function load(kind,   e, ends, v, i, j, t) {
      delete out_to; delete out_count; delete node
      for (e in edge) {
        if (kind == "kept" && !(e in kept)) continue
        split(e, ends, " -> ")
        out_to[ends[1], ++out_count[ends[1]]] = ends[2]
        node[ends[1]] = node[ends[2]] = 1
      }
      for (v in out_count)
        for (i = 2; i <= out_count[v]; i++)
          for (j = i; j > 1 && out_to[v, j - 1] > out_to[v, j]; j--) {
            t = out_to[v, j]; out_to[v, j] = out_to[v, j - 1]; out_to[v, j - 1] = t
          }
    }
    # Tarjan: the strongly connected components of more than one folder, each
    # as its members sorted and joined by spaces, in scc[1..sccs], sorted.
    function components(   v) {
      delete index_of; delete low; delete on_stack
      counter = top = sccs = 0
      for (v in node) if (!(v in index_of)) connect(v)
      sort_list(scc, sccs)
    }
    function connect(v,   i, w, c, n) {
      index_of[v] = low[v] = ++counter
      stack[++top] = v; on_stack[v] = 1
      for (i = 1; i <= out_count[v]; i++) {
        w = out_to[v, i]
        if (!(w in index_of)) { connect(w); if (low[w] < low[v]) low[v] = low[w] }
        else if (on_stack[w] && index_of[w] < low[v]) low[v] = index_of[w]
      }
      if (low[v] == index_of[v]) {
        n = 0
        do { w = stack[top--]; on_stack[w] = 0; member[++n] = w } while (w != v)
        if (n > 1) {
          sort_list(member, n)
          c = member[1]
          for (i = 2; i <= n; i++) c = c " " member[i]
          scc[++sccs] = c
        }
      }
    }
    function sort_list(a, n,   i, j, t) {
      for (i = 2; i <= n; i++)
        for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    }
    # The members of a listed cycle, sorted, as components() writes them.
    function members_key(s,   m, n, i, k) {
      n = split(s, m, " ")
      sort_list(m, n)
      k = m[1]
      for (i = 2; i <= n; i++) k = k " " m[i]
      return k
    }
    # A shortest cycle through the first member of component c, by a
    # breadth-first walk inside c: "a -> b -> a".
    function shortest_cycle(c,   m, n, i, s, inside, q, head, tail, v, w, parent, seen, back, k, path) {
      n = split(c, m, " ")
      for (i = 1; i <= n; i++) inside[m[i]] = 1
      s = m[1]; q[1] = s; head = tail = 1; seen[s] = 1
      while (head <= tail) {
        v = q[head++]
        for (i = 1; i <= out_count[v]; i++) {
          w = out_to[v, i]
          if (!(w in inside)) continue
          if (w == s) {
            k = 0
            while (v != s) { back[++k] = v; v = parent[v] }
            path = s
            for (i = k; i >= 1; i--) path = path " -> " back[i]
            return path " -> " s
          }
          if (!(w in seen)) { seen[w] = 1; parent[w] = v; q[++tail] = w }
        }
      }
      return s
    }
    # A cycle of folders with the includes that close it: a shortest cycle,
    # each of its edges with its includes, then every edge inside it.
    function cycle_report(c, dest,   m, n, hops, i, j, e, inside, all, v) {
      n = split(c, m, " ")
      print "  shortest: " shortest_cycle(c) > dest
      hops = split(shortest_cycle(c), m, " -> ")
      for (i = 1; i < hops; i++) {
        e = m[i] " -> " m[i + 1]
        print "  " e ": " kept[e] " include(s)" > dest
        for (j = 1; j <= kept[e] && j <= 4; j++) print "    " kept_include[e, j] > dest
        if (kept[e] > 4) print "    ... and " (kept[e] - 4) " more" > dest
      }
      n = split(c, m, " ")
      for (i = 1; i <= n; i++) inside[m[i]] = 1
      all = ""
      for (i = 1; i <= n; i++)
        for (j = 1; j <= out_count[m[i]]; j++) {
          v = out_to[m[i], j]
          if (v in inside) all = all (all == "" ? "" : ", ") m[i] " -> " v " " kept[m[i] " -> " v]
        }
      print "  every edge inside it: " all > dest
    }
    END {
      if (mode == "graph") {
        print "# includes between the folders of app/src: from -> to count"
        for (e in edge)
          print e " " edge[e] ((e in edge_listed) ? "   (" edge_listed[e] " listed as pending)" : "") | "LC_ALL=C sort"
        close("LC_ALL=C sort")
        print ""
        print "# cycles among the folders (strongly connected components)"
        load("all"); components()
        for (i = 1; i <= sccs; i++) print "cycle of " split(scc[i], m, " ") " folders: " scc[i]
        if (!sccs) print "no cycle among the folders"
        print ""
        print "# cycles once the crossings of " list " are mended (the check holds these to " cycles_list ")"
        load("kept"); components()
        for (i = 1; i <= sccs; i++) {
          print "cycle of " split(scc[i], m, " ") " folders: " scc[i] ((scc[i] in cycle_listed) ? "   (listed)" : "   (not listed)")
          cycle_report(scc[i], "/dev/stdout")
        }
        if (!sccs) print "no cycle among the folders once the pending crossings are mended"
        print ""
        print "# includes between the floors (scripts/check-layers.sh): from -> to count"
        for (e in pair) print e "   " pair[e] | "LC_ALL=C sort"
        close("LC_ALL=C sort")
        exit
      }
      # Files no row places.
      for (p in file) if (row_of(p) == "")
        print "app/src/" p ":1: (no floor)   (no row of the floor table holds it: give its folder or class a floor)" > (out "/unplaced")
      # Crossings the list does not name, and names that cross no more.
      n = 0
      for (k in report) {
        if (k in listed) n++
        else print report[k] > (out "/unlisted")
      }
      print n > (out "/listed")
      for (k in listed) if (!(k in report))
        print list ":" listed[k] ": " k "   (a listed crossing that is no longer there: drop it from the list)" > (out "/stale")
      # The reasons already written, for the pending list to keep.
      for (k in reason) print k SUBSEP reason[k] > (out "/reasons")
      # Cycles of folders once the pending crossings are mended: a cycle the
      # cycles list does not name fails, and so does a name that is no
      # longer a cycle.
      load("kept"); components()
      n = 0
      for (i = 1; i <= sccs; i++) {
        print scc[i] SUBSEP ((scc[i] in cycle_reason) ? cycle_reason[scc[i]] : "") > (out "/cycles-now")
        if (scc[i] in cycle_listed) { n++; now[scc[i]] = 1; continue }
        print "app/src: cycle of " split(scc[i], m, " ") " folders not listed in " cycles_list ": " scc[i] > (out "/cycles")
        cycle_report(scc[i], out "/cycles")
      }
      print n > (out "/cycles-listed")
      for (k in cycle_listed) if (!(k in now))
        print cycles_list ":" cycle_listed[k] ": " k "   (a listed cycle of folders that is no longer there: drop it from the list)" > (out "/cycles")
    }
  ' "$tmp/floors" "$tmp/rows" "$tmp/files" "$tmp/pending" "$tmp/cycles-list" "$tmp/includes"
}

# The crossings of today's tree in the pending list's format: a group a line
# "## <floor> -> <floor> (<row>): why", then its crossings sorted.
pending_list() {
  cat << 'EOF'
# Includes that cross the floors of app/src (scripts/check-layers.sh) and are
# not yet mended: "file included-header", one a line, under a "## " line that
# names the floors and says why the crossing is there and how it is to go.
# The check passes these and fails on any other crossing, and on a line here
# that no longer crosses, so the list only shrinks. Regenerate it with
#   bash scripts/check-layers.sh --update-pending
# (the reasons of the groups that remain are kept).
EOF
  [ -s "$tmp/crossings" ] || return 0
  touch "$tmp/reasons"
  LC_ALL=C awk -F'\034' -v reasons="$tmp/reasons" '
    BEGIN { while ((getline l < reasons) > 0) { split(l, r, "\034"); why[r[1]] = r[2] } }
    { groups[$2] = groups[$2] $1 "\n" }
    END {
      for (g in groups) print g | "LC_ALL=C sort -u > \"" reasons ".order\""
      close("LC_ALL=C sort -u > \"" reasons ".order\"")
      while ((getline g < (reasons ".order")) > 0) {
        print ""
        print "## " ((g in why) ? why[g] : g ": (why it crosses, and how it is to be mended)")
        printf "%s", groups[g] | "LC_ALL=C sort -u"
        close("LC_ALL=C sort -u")
      }
    }' "$tmp/crossings"
}

# The cycles of folders left once the pending crossings are mended, in the
# cycles list's format: a cycle a line, its members sorted, under a "## "
# line that says why.
cycles_list() {
  cat << 'EOF'
# Cycles among the folders of app/src (scripts/check-layers.sh --graph) that
# are left once every crossing in scripts/layers-pending.txt is mended: the
# folders of one cycle (a strongly connected component) a line, under a "## "
# line that says why they need each other and how the cycle is to be broken.
# A folder that directly holds files is a node of its own, apart from its
# parent; one whose files the floor table puts on two floors or more is a
# node a floor, written folder@floor. The check fails on any other cycle,
# and on a line here that is no longer a cycle, so the list only shrinks. It is rewritten with the pending
# list by
#   bash scripts/check-layers.sh --update-pending
# (the reasons of the cycles that remain are kept).
EOF
  [ -s "$tmp/cycles-now" ] || return 0
  LC_ALL=C awk -F'\034' '{
    print ""
    print "## " ($2 != "" ? $2 : "(why these folders need each other, and how the cycle is to be broken)")
    print $1
  }' "$tmp/cycles-now"
}

if [ "$MODE" = graph ]; then
  app_floors graph
  exit 0
fi

if [ "$MODE" = check ]; then
  prune=()
  for rule in "${RULES[@]}"; do
    check "${rule%%|*}" "${rule#*|}" -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c'
  done
  for rule in "${HEADER_RULES[@]}"; do
    check "${rule%%|*}" "${rule#*|}" -name '*.h' -o -name '*.hpp'
  done
  prune=()
  for door in "${SYSTEM_HEADER_DOORS[@]}"; do prune+=(-path "$door" -prune -o); done
  for folder in "${SYSTEM_HEADER_FOLDERS[@]}"; do
    check "$folder" "$SYSTEM_HEADERS" -name '*.h' -o -name '*.hpp'
  done
  for rule in "${TEXT_RULES[@]}"; do
    rest=${rule#*|}
    check_text "${rule%%|*}" "${rest%|*}" "${rest##*|}"
  done
fi

: > "$tmp/crossings"
: > "$tmp/unplaced"
: > "$tmp/unlisted"
: > "$tmp/stale"
: > "$tmp/cycles"
: > "$tmp/cycles-now"
app_floors check
if [ "$MODE" = pending ]; then
  pending_list
  exit 0
fi
if [ "$MODE" = update-pending ]; then
  pending_list > "$tmp/new-list"
  mkdir -p "$(dirname "$PENDING_LIST")"
  mv "$tmp/new-list" "$PENDING_LIST"
  echo "check-layers: $PENDING_LIST: $(grep -c '^app/' "$PENDING_LIST" || true) crossing(s) not yet mended"
  # The cycles are those left without the crossings of the new list.
  : > "$tmp/crossings"
  : > "$tmp/cycles-now"
  app_floors check
  if [ -s "$tmp/cycles-now" ] || [ -f "$CYCLES_LIST" ]; then
    cycles_list > "$tmp/new-cycles"
    mv "$tmp/new-cycles" "$CYCLES_LIST"
    echo "check-layers: $CYCLES_LIST: $(grep -c '' "$tmp/cycles-now" || true) cycle(s) of folders left"
  fi
  exit 0
fi

for report in unplaced unlisted stale; do
  while IFS= read -r hit; do
    echo "$hit"
    failures=$((failures + 1))
  done < <(LC_ALL=C sort -t: -k1,1 -k2,2n "$tmp/$report")
done

cat "$tmp/cycles"
cycles=$(grep -c -e '^app/src: cycle' -e "^$CYCLES_LIST:" "$tmp/cycles" || true)

listed=$(cat "$tmp/listed")
cycles_listed=$(cat "$tmp/cycles-listed")
if [ "$failures" -ne 0 ] || [ "$cycles" -ne 0 ]; then
  [ "$failures" -eq 0 ] || echo "check-layers: $failures include(s) cross a layer wall" >&2
  [ "$cycles" -eq 0 ] || echo "check-layers: $cycles cycle(s) of folders not as $CYCLES_LIST lists them" >&2
  exit 1
fi
echo "check-layers: no include crosses a layer wall ($listed listed in $PENDING_LIST, not yet mended)"
echo "check-layers: no cycle of folders ($cycles_listed listed in $CYCLES_LIST, to be broken)"
