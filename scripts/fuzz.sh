#!/usr/bin/env bash
# Fuzzes one reader with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer:
#
#   bash scripts/fuzz.sh READER SECONDS [LIBFUZZER_FLAG...]
#
# READER names a target file without "Fuzz.cpp", in lower case
# (core/fuzz/DatabaseFuzz.cpp -> database); "list" prints them all.
# Configures and builds clang's fuzz build in build/fuzz (FUZZ_BUILD_DIR),
# writes the target's seeds (made by the test-support builders) into a fresh
# corpus folder and runs at the lowest priority. Findings are written to
# build/fuzz/findings/READER/. Further flags go to libFuzzer as they are
# (e.g. -jobs=2 -workers=2). Exit status: libFuzzer's (0 when nothing was
# found), 2 for a bad argument.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

usage() { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; }

# A line per target: its reader's name and the top folder of its source.
targets() {
  for f in core/fuzz/*Fuzz.cpp app/fuzz/*Fuzz.cpp; do
    [ -e "$f" ] || continue
    echo "$(basename "$f" Fuzz.cpp | tr '[:upper:]' '[:lower:]') ${f%%/*}"
  done
}
readers() { targets | cut -d' ' -f1; }

if [ $# -eq 1 ] && [ "$1" = list ]; then
  readers
  exit 0
fi
case "${1:-}" in -h|--help) usage; exit 0;; esac
if [ $# -lt 2 ]; then
  usage >&2
  exit 2
fi
READER=$1
SECONDS_TO_RUN=$2
shift 2
# The whole list first: grep -q stops reading at its match, and under
# pipefail the writer's broken pipe would read as no match.
if ! grep -qx -- "$READER" <<<"$(readers)"; then
  echo "fuzz.sh: no reader named \"$READER\" (bash scripts/fuzz.sh list)" >&2
  exit 2
fi
if ! [[ "$SECONDS_TO_RUN" =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz.sh: SECONDS must be a positive whole number, not \"$SECONDS_TO_RUN\"" >&2
  exit 2
fi

BUILD=${FUZZ_BUILD_DIR:-build/fuzz}
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$ROOT"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DQX_FUZZ=ON -DQX_SANITIZE=ON -DQX_BUILD_TESTS=ON -DQX_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" >/dev/null
fi
nice -n 19 cmake --build "$BUILD" -j "${FUZZ_BUILD_JOBS:-2}" --target "fuzz_$READER"
# The target is built in the build folder's mirror of its source folder
# (core/fuzz/DatabaseFuzz.cpp -> $BUILD/core/fuzz_database): that one, and
# no other file of its name.
FOLDER=$(targets | awk -v r="$READER" '$1 == r { print $2; exit }')
TARGET="$(realpath "$BUILD")/$FOLDER/fuzz_$READER"
if [ ! -x "$TARGET" ]; then
  echo "fuzz.sh: the build made no $TARGET" >&2
  exit 2
fi

CORPUS="$(realpath "$BUILD")/corpus/$READER"
FINDINGS="$(realpath "$BUILD")/findings/$READER"
rm -rf "$CORPUS"
mkdir -p "$CORPUS" "$FINDINGS"
QX_FUZZ_SEED_DIR="$CORPUS" "$TARGET"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A file must load or be refused within 5 s of CPU time and 1 GB; a slower
# or larger one is a finding. The run is at the lowest priority, so its wall
# time says little: the target itself holds each input to the CPU time
# (QX_FUZZ_CPU_SECONDS), and libFuzzer's own wall-time limit only catches an
# input that waits without working.
export QX_FUZZ_CPU_SECONDS=5
cd "$FINDINGS"
exec nice -n 19 "$TARGET" -max_total_time="$SECONDS_TO_RUN" -timeout=120 -rss_limit_mb=1024 \
  -print_final_stats=1 "$@" "$CORPUS"
