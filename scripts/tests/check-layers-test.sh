#!/usr/bin/env bash
# The layer check passes a clean tree and fails on planted crossings, naming
# the file and line of each.
set -euo pipefail
CHECK="$(cd "$(dirname "$0")/.." && pwd)/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fail() { echo "FAIL: $*"; failed=1; }

plant() {  # plant <root> <file> <line>...
  local root=$1 file=$2
  shift 2
  mkdir -p "$root/$(dirname "$file")"
  printf '%s\n' "$@" > "$root/$file"
}

clean="$work/clean"
plant "$clean" core/src/qx/Thing.h '#pragma once' '#include "qx/Alloc.h"' '#include <vector>'
plant "$clean" core/src/qx/Thing.cpp '#include "qx/Thing.h"' '#include <thread>'
plant "$clean" core/src/microedition/m3g/Mesh.h '#pragma once' '#include "qx/Task.h"'
plant "$clean" core/src/platform/posix/qx/Lock.cpp '#include <pthread.h>' '#include <mutex>'
plant "$clean" core/src/platform/linux/qx/Host.cpp '#include "platform/opengles/qx/IViewGLES.h"'
plant "$clean" app/src/zarn/Game.cpp '#include "platform/linux/qx/Host.h"' '#include "qx/componentsold/Actor.h"'
if ! out=$(bash "$CHECK" "$clean" 2>&1); then
  fail "a clean tree was refused: $out"
fi

dirty="$work/dirty"
cp -r "$clean" "$dirty"
# (file, line, text, what the report must name)
cases=(
  "core/src/microedition/m3g/Renderer.h|3|#include \"qx/componentsold/Scene.h\""
  "core/src/qx/Task.h|2|#include \"platform/posix/qx/ThreadLock.h\""
  "core/src/qx/debug/Menu.h|4|  #  include <mutex>"
  "core/src/qx/Cache.h|2|#include <thread>"
  "core/src/qx/serialization/Object.cpp|2|#include \"qx/debug/DebugMenu.h\""
  "core/src/platform/opengles/qx/View.cpp|2|#include \"platform/linux/qx/ViewGLES.h\""
  "core/src/platform/posix/qx/RunLoop.cpp|2|#include \"microedition/m3g/renderer/Renderer.h\""
  "core/tests/qx/Test.cpp|2|#include \"app/src/zarn/Game.h\""
  "modules/widgets/Widget.cpp|2|#include <app/zarn/Game.h>"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line text <<<"$c"
  lines=()
  for ((i = 1; i < line; i++)); do lines+=("// line $i"); done
  plant "$dirty" "$file" "${lines[@]}" "$text"
done
if out=$(bash "$CHECK" "$dirty" 2>&1); then
  fail "planted crossings passed"
fi
for c in "${cases[@]}"; do
  IFS='|' read -r file line text <<<"$c"
  grep -q -F "$file:$line:" <<<"$out" || fail "no report of $file:$line ($text) in: $out"
done
# A .cpp may use <thread>; only headers may not.
grep -q -F "core/src/qx/Thing.cpp" <<<"$out" && fail "a .cpp using <thread> was reported"
# Each crossing once, and the count names them all.
grep -q "check-layers: ${#cases[@]} include(s) cross a layer wall" <<<"$out" || fail "wrong count in: $out"

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "check-layers-test: 1 passed, 0 failed"
