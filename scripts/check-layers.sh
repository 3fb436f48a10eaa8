#!/usr/bin/env bash
# Checks the walls between the layers. Every library shares the core/src
# include root, so the link graph alone cannot stop a lower layer from
# including a higher one's header: this table does. Each row names a folder
# and the include prefixes its files may not use; every crossing is printed
# as "file:line: text" and the script fails.
#
#   bash scripts/check-layers.sh [ROOT]    (ROOT: the tree to check, default
#                                          this repository)
set -euo pipefail
ROOT=${1:-"$(dirname "$0")/.."}
cd "$ROOT"

# folder | prefixes (space-separated) its files may not include.
# A prefix ending in ">" is a system header, matched as <name>.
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

failures=0

# check <folder> <prefixes> <name-pattern...>
check() {
  local folder=$1 prefixes=$2
  shift 2
  [ -d "$folder" ] || return 0
  local prefix pattern
  for prefix in $prefixes; do
    if [[ $prefix == \<* ]]; then
      pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*${prefix//./\\.}"
    else
      pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]${prefix//./\\.}"
    fi
    while IFS= read -r hit; do
      [ -n "$hit" ] || continue
      echo "$hit   (${folder} may not include ${prefix})"
      failures=$((failures + 1))
    done < <(find "$folder" -type f \( "$@" \) -print0 | sort -z | xargs -0 -r grep -n -H -E "$pattern" || true)
  done
}

for rule in "${RULES[@]}"; do
  check "${rule%%|*}" "${rule#*|}" -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c'
done
for rule in "${HEADER_RULES[@]}"; do
  check "${rule%%|*}" "${rule#*|}" -name '*.h' -o -name '*.hpp'
done

if [ "$failures" -ne 0 ]; then
  echo "check-layers: $failures include(s) cross a layer wall" >&2
  exit 1
fi
echo "check-layers: no include crosses a layer wall"
