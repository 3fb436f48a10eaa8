#!/usr/bin/env bash
# Fuzzes one reader with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer:
#
#   bash scripts/fuzz.sh READER SECONDS [LIBFUZZER_FLAG...]
#   bash scripts/fuzz.sh all MINUTES
#
# READER names a target file without "Fuzz.cpp", in lower case
# (core/fuzz/DatabaseFuzz.cpp -> database); "list" prints them all.
# Configures and builds clang's fuzz build in build/fuzz (FUZZ_BUILD_DIR),
# writes the target's seeds (made by the test-support builders) into a fresh
# corpus folder and runs at the lowest priority. Findings are written to
# build/fuzz/findings/READER/. Further flags go to libFuzzer as they are
# (e.g. -jobs=2 -workers=2). Exit status: libFuzzer's (0 when nothing was
# found), 2 for a bad argument.
# "all" builds every target, then runs them FUZZ_PARALLEL (4) at once, each
# for its share of MINUTES of wall time (MINUTES x 60 x FUZZ_PARALLEL /
# targets seconds, at least 10; FUZZ_EACH_SECONDS fixes it instead),
# FUZZ_TARGETS (a space-separated list) naming a subset, in its order; a
# target that cannot get its share before FUZZ_UNTIL (a time `date -d`
# reads) runs for what is left, and is not started with less than a
# minute left. It prints a table of each target's seconds, executions,
# coverage, features and findings (logs in build/fuzz/logs/); exit status
# 1 when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

usage() { sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; }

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
BUILD=${FUZZ_BUILD_DIR:-build/fuzz}
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$ROOT"
configure() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Debug -DQX_FUZZ=ON -DQX_SANITIZE=ON -DQX_BUILD_TESTS=ON -DQX_BUILD_BENCH=OFF \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" >/dev/null
  fi
}

# One row of the table from a finished target's log: executions, coverage
# and features as libFuzzer last printed them.
stats() {
  local log=$1 execs cov ft
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  cov=$(grep -o ' cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  ft=$(grep -o ' ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  echo "${execs:--} ${cov:--} ${ft:--}"
}

run_all() {
  local minutes=$1 parallel=${FUZZ_PARALLEL:-4} share until=""
  if ! [[ "$minutes" =~ ^[1-9][0-9]*$ ]]; then
    echo "fuzz.sh: MINUTES must be a positive whole number, not \"$minutes\"" >&2
    exit 2
  fi
  if ! [[ "$parallel" =~ ^[1-9][0-9]*$ ]] || [ "$parallel" -gt 16 ]; then
    echo "fuzz.sh: FUZZ_PARALLEL must be 1 to 16, not \"$parallel\"" >&2
    exit 2
  fi
  local all chosen=()
  all=$(readers)
  if [ -n "${FUZZ_TARGETS:-}" ]; then
    for r in $FUZZ_TARGETS; do
      if ! grep -qx -- "$r" <<<"$all"; then
        echo "fuzz.sh: FUZZ_TARGETS names no reader \"$r\" (bash scripts/fuzz.sh list)" >&2
        exit 2
      fi
      chosen+=("$r")
    done
  else
    mapfile -t chosen <<<"$all"
  fi
  if [ -n "${FUZZ_EACH_SECONDS:-}" ]; then
    if ! [[ "$FUZZ_EACH_SECONDS" =~ ^[1-9][0-9]*$ ]]; then
      echo "fuzz.sh: FUZZ_EACH_SECONDS must be a positive whole number, not \"$FUZZ_EACH_SECONDS\"" >&2
      exit 2
    fi
    share=$FUZZ_EACH_SECONDS
  else
    share=$((minutes * 60 * parallel / ${#chosen[@]}))
    [ "$share" -ge 10 ] || share=10
  fi
  if [ -n "${FUZZ_UNTIL:-}" ] && ! until=$(date -d "$FUZZ_UNTIL" +%s 2>/dev/null); then
    echo "fuzz.sh: FUZZ_UNTIL \"$FUZZ_UNTIL\" is no time date reads" >&2
    exit 2
  fi
  configure
  local builds=()
  for r in "${chosen[@]}"; do builds+=("fuzz_$r"); done
  nice -n 19 cmake --build "$BUILD" -j "${FUZZ_BUILD_JOBS:-2}" --target "${builds[@]}" || exit 2
  local logs findings
  logs="$(realpath "$BUILD")/logs"
  findings="$(realpath "$BUILD")/findings"
  mkdir -p "$logs"
  echo "fuzz.sh: ${#chosen[@]} targets, $parallel at once, $share s each"
  local -A ran status
  local running=0 now secs
  for r in "${chosen[@]}"; do
    while [ "$running" -ge "$parallel" ]; do
      wait -n
      running=$((running - 1))
    done
    secs=$share
    if [ -n "$until" ]; then
      now=$(date +%s)
      if [ $((now + secs)) -gt "$until" ]; then
        secs=$((until - now))
        if [ "$secs" -lt 60 ]; then
          ran[$r]=0
          continue
        fi
      fi
    fi
    ran[$r]=$secs
    mkdir -p "$findings/$r"
    touch "$logs/$r.start"
    (
      code=0
      FUZZ_SKIP_BUILD=1 bash "$ROOT/scripts/fuzz.sh" "$r" "$secs" >"$logs/$r.log" 2>&1 || code=$?
      echo "$code" >"$logs/$r.status"
    ) &
    running=$((running + 1))
    echo "fuzz.sh: $r started for $secs s"
  done
  wait
  local found=0 row n
  printf '%-24s %8s %12s %8s %8s %8s  %s\n' target seconds executions coverage features findings status
  for r in "${chosen[@]}"; do
    if [ "${ran[$r]}" = 0 ]; then
      printf '%-24s %8s %12s %8s %8s %8s  %s\n' "$r" 0 - - - - "not started (FUZZ_UNTIL)"
      continue
    fi
    row=$(stats "$logs/$r.log")
    n=$(find "$findings/$r" -newer "$logs/$r.start" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
      -o -name 'oom-*' -o -name 'slow-unit-*' \) | wc -l)
    status[$r]=$(cat "$logs/$r.status" 2>/dev/null || echo "?")
    [ "$n" -eq 0 ] && [ "${status[$r]}" = 0 ] || found=1
    # shellcheck disable=SC2086
    printf '%-24s %8s %12s %8s %8s %8s  %s\n' "$r" "${ran[$r]}" $row "$n" \
      "$([ "${status[$r]}" = 0 ] && echo ok || echo "exit ${status[$r]}, see $logs/$r.log")"
  done
  exit "$found"
}

if [ "$1" = all ]; then
  run_all "$2"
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

configure
# "all" builds every target once before it starts any.
if [ -z "${FUZZ_SKIP_BUILD:-}" ]; then
  nice -n 19 cmake --build "$BUILD" -j "${FUZZ_BUILD_JOBS:-2}" --target "fuzz_$READER"
fi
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
