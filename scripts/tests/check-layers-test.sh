#!/usr/bin/env bash
# The layer check passes a clean tree and fails on planted crossings, naming
# the file and line of each; the pending list passes what it names, fails a
# name that crosses no more, and regenerates; the folder graph shows cycles,
# and a cycle of folders left once the pending crossings are mended fails
# unless the cycles list names it.
set -euo pipefail
CHECK="$(cd "$(dirname "$0")/.." && pwd)/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
passed=0

fail() { echo "FAIL: $*"; failed=1; }

plant() {  # plant <root> <file> <line>...
  local root=$1 file=$2
  shift 2
  mkdir -p "$root/$(dirname "$file")"
  printf '%s\n' "$@" > "$root/$file"
}

# plant_cases <root> <case>...: each case "file|line|text" puts text on that
# line of a new file.
plant_cases() {
  local root=$1 c file line text i lines
  shift
  for c in "$@"; do
    IFS='|' read -r file line text <<<"$c"
    lines=()
    for ((i = 1; i < line; i++)); do lines+=("// line $i"); done
    plant "$root" "$file" "${lines[@]}" "$text"
  done
}

clean="$work/clean"
plant "$clean" core/src/qx/Thing.h '#pragma once' '#include "qx/Alloc.h"' '#include <vector>'
plant "$clean" core/src/qx/Thing.cpp '#include "qx/Thing.h"' '#include <thread>' '#include <unistd.h>'
plant "$clean" core/src/microedition/m3g/Mesh.h '#pragma once' '#include "qx/Task.h"' '#include <cstdlib>'
plant "$clean" core/src/platform/posix/qx/Lock.cpp '#include <pthread.h>' '#include <mutex>'
plant "$clean" core/src/platform/linux/qx/Host.h '#pragma once' '#include <EGL/egl.h>' '#include <sys/types.h>'
plant "$clean" core/src/platform/linux/qx/Host.cpp '#include "platform/opengles/qx/IViewGLES.h"'
plant "$clean" app/src/platform/linux/Options.h '#pragma once' '#include <unistd.h>' '#include "zarn/Application.h"'
# One file a floor, each including its own floor and every one below; the
# rows that place a class or a file apart from its folder, used as they may.
plant "$clean" app/src/general/math/Spline.h '#pragma once' '#include "general/Names.h"'
plant "$clean" app/src/general/Names.h '#pragma once'
plant "$clean" app/src/zarn/gamedata/Career.h '#pragma once' '#include "zarn/event/description/RaceDescription.h"' \
  '#include "zarn/car/description/CarDescriptionComponent.h"'
plant "$clean" app/src/zarn/event/description/RaceDescription.h '#pragma once' '#include "general/math/Spline.h"'
plant "$clean" app/src/zarn/car/description/CarDescriptionComponent.h '#pragma once' '#include "zarn/gamedata/Career.h"'
plant "$clean" app/src/zarn/car/Car.h '#pragma once' '#include "zarn/physics/Body.h"' '#include "microedition/m3g/Node.h"'
plant "$clean" app/src/zarn/car/Engine.cpp '#include "zarn/car/Car.h"' '#include "zarn/layers/RaceLayer.h"'
# The simulation asks the host of its own scene.
plant "$clean" app/src/zarn/car/Wheel.cpp '#include "zarn/car/Car.h"' \
  'const track::ISimulationHost* host = track::GetSimulationHost(GetActorPointer());'
plant "$clean" app/src/zarn/physics/Body.h '#pragma once' '#include "zarn/gamedata/Career.h"' '#include "zarn/layers/simulation/IDriverActions.h"'
plant "$clean" app/src/zarn/layers/simulation/IDriverActions.h '#pragma once'
plant "$clean" app/src/zarn/event/Race.h '#pragma once' '#include "zarn/car/Car.h"' '#include "zarn/layers/scene/ZARNScene.h"'
plant "$clean" app/src/zarn/layers/scene/ZARNScene.h '#pragma once' '#include "zarn/track/Track.h"'
plant "$clean" app/src/zarn/track/Track.h '#pragma once'
plant "$clean" app/src/zarn/multiplayer/Session.h '#pragma once' '#include "zarn/event/Race.h"' '#include "multiplayer/Packet.h"'
plant "$clean" app/src/multiplayer/Packet.h '#pragma once'
plant "$clean" app/src/zarn/layers/HUDLayer.h '#pragma once' '#include "zarn/multiplayer/Session.h"' \
  '#include "zarn/layers/scene/ZARNScene.h"' '#include "zarn/Application.h"' '#include "general/http/Query.h"' \
  '#include "microedition/io/Connection.h"' '#include "platform/linux/qx/Host.h"'
plant "$clean" app/src/zarn/layers/RaceLayer.h '#pragma once' '#include "zarn/layers/HUDLayer.h"'
plant "$clean" app/src/general/http/Query.h '#pragma once' '#include "general/Names.h"'
plant "$clean" app/src/microedition/io/Connection.h '#pragma once' '#include "general/http/Query.h"'
plant "$clean" app/src/zarn/Application.h '#pragma once' '#include "zarn/layers/HUDLayer.h"'
plant "$clean" app/src/zarn/Application.cpp '#include "zarn/Application.h"' '#include "zarn/ComponentTypes.h"' \
  '#include "platform/linux/qx/Host.h"' '#include "qx/componentsold/Actor.h"'
plant "$clean" app/src/zarn/ComponentTypes.h '#pragma once'
plant "$clean" app/src/zarn/event/loading/EventLoaderTask.h '#pragma once' '#include "zarn/event/Race.h"'
plant "$clean" app/src/zarn/event/loading/EventLoaderTask.cpp '#include "zarn/event/loading/EventLoaderTask.h"' '#include "zarn/layers/RaceLayer.h"'
# A crossing not yet mended, listed.
plant "$clean" scripts/layers-pending.txt '# planted' '## 2 simulation -> 5 presentation (zarn/layers/): planted reason' \
  'app/src/zarn/car/Engine.cpp zarn/layers/RaceLayer.h'
# The cycles of folders the tree leaves (the application's header and the
# HUD naming each other, a career and a car description naming each other),
# listed. The application's header and its source sit on two floors, so the
# zarn/ folder is a node a floor: the source including the race layer makes
# no cycle of its own.
clean_cycles=("zarn/layers zarn@5" "zarn/car/description zarn/gamedata")
plant "$clean" scripts/layers-cycles.txt '# planted' '## planted cycle reason' "${clean_cycles[0]}" '' \
  '## planted cycle reason' "${clean_cycles[1]}"
if ! out=$(bash "$CHECK" "$clean" 2>&1); then
  fail "a clean tree was refused: $out"
fi
grep -q "(1 listed in scripts/layers-pending.txt" <<<"$out" || fail "the listed crossing was not counted: $out"
grep -q "(${#clean_cycles[@]} listed in scripts/layers-cycles.txt" <<<"$out" || fail "the listed cycles were not counted: $out"
passed=$((passed + 1))

dirty="$work/dirty"
cp -r "$clean" "$dirty"
# (file, line, text): each must be reported as file:line.
cases=(
  # The engine's walls.
  "core/src/microedition/m3g/Renderer.h|3|#include \"qx/componentsold/Scene.h\""
  "core/src/qx/Task.h|2|#include \"platform/posix/qx/ThreadLock.h\""
  "core/src/qx/debug/Menu.h|4|  #  include <mutex>"
  "core/src/qx/Cache.h|2|#include <thread>"
  "core/src/qx/serialization/Object.cpp|2|#include \"qx/debug/DebugMenu.h\""
  "core/src/platform/opengles/qx/View.cpp|2|#include \"platform/linux/qx/ViewGLES.h\""
  "core/src/platform/posix/qx/RunLoop.cpp|2|#include \"microedition/m3g/renderer/Renderer.h\""
  "core/tests/qx/Test.cpp|2|#include \"app/src/zarn/Game.h\""
  "modules/widgets/Widget.cpp|2|#include <app/zarn/Game.h>"
  # System headers stay behind the platform door, in headers.
  "core/src/microedition/nio/Order.h|3|#include <sys/types.h>"
  "core/src/qx/Clock.h|2|#include <unistd.h>"
  "modules/widgets/Window.h|2|#include <SDL2/SDL.h>"
  "app/src/zarn/car/Gpu.h|4|#include <EGL/egl.h>"
  # Every floor boundary of app/src, one floor up.
  "app/src/zarn/gamedata/Unlocks.cpp|2|#include \"zarn/car/Car.h\""
  "app/src/zarn/physics/Contact.cpp|3|#include \"zarn/event/Race.h\""
  "app/src/zarn/event/RaceEnd.cpp|2|#include \"zarn/multiplayer/Session.h\""
  "app/src/multiplayer/Link.cpp|2|#include \"zarn/layers/HUDLayer.h\""
  "app/src/zarn/layers/Loading.cpp|5|#include \"zarn/ComponentTypes.h\""
  # The rows of a class, a file and a sub-folder hold their own floor.
  "app/src/zarn/car/description/CarDescriptionComponent.cpp|2|#include \"zarn/car/Car.h\""
  "app/src/zarn/layers/scene/ZARNScene.cpp|2|#include \"zarn/layers/HUDLayer.h\""
  "app/src/zarn/Application.h|3|#include \"zarn/ComponentTypes.h\""
  "app/src/zarn/event/description/Opponents.h|2|#include \"zarn/event/Race.h\""
  # The online code: the presentation floor and above only.
  "app/src/zarn/event/Leaderboard.cpp|2|#include \"general/http/Query.h\""
  "app/src/zarn/car/Telemetry.cpp|3|#include \"microedition/io/Connection.h\""
  "app/src/general/Report.cpp|2|#include \"microedition/io/Connection.h\""
  # No platform/ below the presentation floor.
  "app/src/zarn/track/Loader.cpp|2|#include \"platform/linux/qx/Host.h\""
  "app/src/zarn/event/Pause.cpp|2|#include \"platform/opengles/qx/IViewGLES.h\""
  # A crossing the pending list does not name, beside one it names.
  "app/src/zarn/powerups/Spike.cpp|2|#include \"zarn/layers/RaceLayer.h\""
  # A file no row places.
  "app/src/zarn/newarea/Thing.cpp|1|#include \"general/Names.h\""
  # No process-wide host of the race world on the simulation floor.
  "app/src/zarn/track/Host.cpp|2|    SetSimulationHost(&host);"
  "app/src/zarn/powerups/Race.cpp|3|    const track::ISimulationHost* host = track::GetSimulationHost( );"
  # No process-wide road-object record on the simulation and race-rule floors.
  "app/src/zarn/track/Slots.cpp|2|    SpecialObjectComponent::SetManager(manager);"
  "app/src/zarn/layers/scene/Teardown.cpp|4|    if (auto objects = track::SpecialObjectComponent::GetManager())"
  "app/src/zarn/event/race/Start.cpp|2|    zarn::track::SpecialObjectComponent::SetManager (records);"
  # No process-wide race world either.
  "app/src/zarn/rendering/World.cpp|2|    AnimatedMeshComponent::SetRaceWorldSource(this);"
  "app/src/zarn/car/effects/Stage.cpp|3|    return rendering::AnimatedMeshComponent::GetRaceWorldSource();"
  # Nor process-wide services for the props.
  "app/src/zarn/event/race/Props.cpp|2|    physics::TrackCollidableComponent::SetServices(&services);"
)
plant_cases "$dirty" "${cases[@]}"
# A listed crossing that is no longer there.
echo 'app/src/zarn/car/Gone.cpp zarn/layers/RaceLayer.h' >> "$dirty/scripts/layers-pending.txt"
stale_line=$(grep -c '' "$dirty/scripts/layers-pending.txt")
if out=$(bash "$CHECK" "$dirty" 2>&1); then
  fail "planted crossings passed"
fi
# The crossings only: the cycles the planted includes make quote includes of
# their own.
out=$(grep -v -e '^  ' -e '^app/src: cycle' -e '^scripts/layers-cycles.txt:' -e 'cycle(s) of folders' <<<"$out")
for c in "${cases[@]}"; do
  IFS='|' read -r file line text <<<"$c"
  grep -q -F "$file:$line:" <<<"$out" || fail "no report of $file:$line ($text) in: $out"
done
grep -q -F "scripts/layers-pending.txt:$stale_line: app/src/zarn/car/Gone.cpp zarn/layers/RaceLayer.h" <<<"$out" ||
  fail "no report of the stale pending entry in: $out"
# A .cpp may use <thread> and system headers; only headers may not. A
# listed crossing passes; an engine header of the same name as an online
# folder is not the online code.
for quiet in core/src/qx/Thing.cpp core/src/platform/linux/qx/Host.h app/src/platform/ app/src/zarn/car/Engine.cpp \
  app/src/zarn/car/Car.h app/src/zarn/car/Wheel.cpp; do
  grep -q -F "$quiet" <<<"$out" && fail "$quiet was reported in: $out"
done
# Each crossing once, and the count names them all.
grep -q "check-layers: $((${#cases[@]} + 1)) include(s) cross a layer wall" <<<"$out" || fail "wrong count in: $out"
passed=$((passed + 1))

# The pending list regenerates from the tree: every crossing of the floors
# in its format, the reasons of the groups that remain kept, the stale line
# gone; after that the tree's floors pass.
pending=$(bash "$CHECK" --pending "$dirty")
for want in \
  "## 2 simulation -> 5 presentation (zarn/layers/): planted reason" \
  "app/src/zarn/car/Engine.cpp zarn/layers/RaceLayer.h" \
  "app/src/zarn/powerups/Spike.cpp zarn/layers/RaceLayer.h" \
  "## 3 race rules -> 5 presentation (general/http/): (why it crosses, and how it is to be mended)" \
  "app/src/zarn/event/Leaderboard.cpp general/http/Query.h" \
  "## 2 simulation -> platform/: (why it crosses, and how it is to be mended)" \
  "app/src/zarn/track/Loader.cpp platform/linux/qx/Host.h"; do
  grep -q -x -F "$want" <<<"$pending" || fail "--pending lacks '$want' in: $pending"
done
grep -q -F "Gone.cpp" <<<"$pending" && fail "--pending kept the stale entry: $pending"
floors_only="$work/floors-only"
mkdir -p "$floors_only"
cp -r "$dirty/app" "$dirty/scripts" "$floors_only"
# What the pending list cannot hold: a system header, an unplaced file, a
# process-wide host or road-object record.
rm -r "$floors_only/app/src/zarn/newarea" "$floors_only/app/src/zarn/car/Gpu.h" "$floors_only/app/src/zarn/track/Host.cpp" \
  "$floors_only/app/src/zarn/powerups/Race.cpp" "$floors_only/app/src/zarn/track/Slots.cpp" \
  "$floors_only/app/src/zarn/layers/scene/Teardown.cpp" "$floors_only/app/src/zarn/event/race/Start.cpp" \
  "$floors_only/app/src/zarn/rendering/World.cpp" "$floors_only/app/src/zarn/car/effects/Stage.cpp" \
  "$floors_only/app/src/zarn/event/race/Props.cpp"
bash "$CHECK" --update-pending "$floors_only" > /dev/null
if ! out=$(bash "$CHECK" "$floors_only" 2>&1); then
  fail "the tree still fails after --update-pending: $out"
fi
grep -q -x -F "## 2 simulation -> 5 presentation (zarn/layers/): planted reason" "$floors_only/scripts/layers-pending.txt" ||
  fail "--update-pending lost a reason: $(cat "$floors_only/scripts/layers-pending.txt")"
passed=$((passed + 1))

# The folder graph: edges with counts (those the pending list names
# counted), each folder that holds files a node, and the cycles with and
# without the pending crossings.
graph=$(bash "$CHECK" --graph "$dirty")
for want in "zarn/car -> zarn/layers 1   (1 listed as pending)" "zarn/layers -> zarn/multiplayer 1" \
  "zarn/car -> zarn/physics 1" "zarn/gamedata -> zarn/event/description 1" "zarn/event/description -> zarn/event 1" \
  "cycle of 3 folders: general general/http microedition/io" \
  "2 simulation -> 5 presentation   (upward)   3"; do
  grep -q -x -F "$want" <<<"$graph" || fail "--graph lacks '$want' in: $graph"
done
grep -q -x -F "# cycles once the crossings of scripts/layers-pending.txt are mended (the check holds these to scripts/layers-cycles.txt)" \
  <<<"$graph" || fail "--graph lacks the cycles without the pending crossings: $graph"
acyclic="$work/acyclic"
plant "$acyclic" app/src/zarn/car/Car.h '#pragma once' '#include "zarn/physics/Body.h"'
plant "$acyclic" app/src/zarn/physics/Body.h '#pragma once'
graph=$(bash "$CHECK" --graph "$acyclic")
grep -q -x -F "no cycle among the folders" <<<"$graph" || fail "an acyclic graph showed a cycle: $graph"
grep -q -x -F "no cycle among the folders once the pending crossings are mended" <<<"$graph" ||
  fail "an acyclic graph showed a cycle without the pending crossings: $graph"
passed=$((passed + 1))

# Cycles of folders with the pending crossings left out: a new one fails
# with the includes that close it, a sub-folder is a folder of its own, a
# cycle that only a pending crossing closes passes, a listed one passes and
# a listed one that is gone fails; --update-pending rewrites the list,
# keeping the reason of the cycle that remains.
cyclic="$work/cyclic"
cycle_cases=(
  "app/src/zarn/track/Track.h|2|#include \"zarn/traffic/Lane.h\""
  "app/src/zarn/traffic/Lane.cpp|3|#include \"zarn/track/Track.h\""
  "app/src/zarn/gamedata/achievements/Award.h|2|#include \"zarn/gamedata/Unlocks.h\""
  "app/src/zarn/gamedata/Unlocks.cpp|2|#include \"zarn/gamedata/achievements/Award.h\""
)
plant_cases "$cyclic" "${cycle_cases[@]}" \
  "app/src/zarn/traffic/Lane.h|1|#pragma once" \
  "app/src/zarn/gamedata/Unlocks.h|1|#pragma once" \
  "app/src/zarn/car/Horn.cpp|2|#include \"zarn/layers/RaceLayer.h\"" \
  "app/src/zarn/car/Horn.h|1|#pragma once" \
  "app/src/zarn/layers/RaceLayer.h|2|#include \"zarn/car/Horn.h\"" \
  "app/src/general/animation/Player.cpp|2|#include \"general/models/Model.h\"" \
  "app/src/general/animation/Player.h|1|#pragma once" \
  "app/src/general/models/Model.cpp|2|#include \"general/animation/Player.h\"" \
  "app/src/general/models/Model.h|1|#pragma once"
plant "$cyclic" scripts/layers-pending.txt '## 2 simulation -> 5 presentation (zarn/layers/): planted reason' \
  'app/src/zarn/car/Horn.cpp zarn/layers/RaceLayer.h'
plant "$cyclic" scripts/layers-cycles.txt '# planted' '## planted listed reason' 'general/models general/animation' \
  '## planted gone reason' 'zarn/save zarn/tips'
if out=$(bash "$CHECK" "$cyclic" 2>&1); then
  fail "planted cycles of folders passed: $out"
fi
for want in "app/src: cycle of 2 folders not listed in scripts/layers-cycles.txt: zarn/track zarn/traffic" \
  "app/src: cycle of 2 folders not listed in scripts/layers-cycles.txt: zarn/gamedata zarn/gamedata/achievements" \
  "scripts/layers-cycles.txt:5: zarn/save zarn/tips   (a listed cycle of folders that is no longer there: drop it from the list)" \
  "check-layers: 3 cycle(s) of folders not as scripts/layers-cycles.txt lists them"; do
  grep -q -x -F "$want" <<<"$out" || fail "no '$want' in: $out"
done
for c in "${cycle_cases[@]}"; do
  IFS='|' read -r file line text <<<"$c"
  grep -q -x -F "    $file:$line:$text" <<<"$out" || fail "no include $file:$line closing its cycle in: $out"
done
for quiet in zarn/car zarn/layers general/animation "include(s) cross"; do
  grep -q -F "$quiet" <<<"$out" && fail "$quiet was reported in: $out"
done
bash "$CHECK" --update-pending "$cyclic" > /dev/null
if ! out=$(bash "$CHECK" "$cyclic" 2>&1); then
  fail "the tree still fails after --update-pending: $out"
fi
grep -q "(3 listed in scripts/layers-cycles.txt" <<<"$out" || fail "the rewritten cycles were not counted: $out"
cycles=$(cat "$cyclic/scripts/layers-cycles.txt")
for want in "## planted listed reason" "general/animation general/models" "zarn/track zarn/traffic"; do
  grep -q -x -F "$want" <<<"$cycles" || fail "--update-pending wrote no '$want' in: $cycles"
done
grep -q -F "zarn/save" <<<"$cycles" && fail "--update-pending kept the gone cycle: $cycles"
passed=$((passed + 1))

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "check-layers-test: $passed passed, 0 failed"
