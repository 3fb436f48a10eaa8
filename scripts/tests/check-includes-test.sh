#!/usr/bin/env bash
# The include check passes files that include what they use and fails, naming
# each, a header and a source that use a name another header declares
# without including it (as an earlier file of a batch would hide); in a tree
# it takes the files the last commit changed, committed or not, and leaves
# the others alone.
set -euo pipefail
CHECK="$(cd "$(dirname "$0")/.." && pwd)/check-includes.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# plant <file> <line>...
plant() {
  mkdir -p "$(dirname "$1")"
  local f=$1
  shift
  printf '%s\n' "$@" > "$f"
}

tree="$work/tree"
plant "$tree/core/src/qx/Events.h" '#pragma once' 'constexpr int kEventExit = 3;'
plant "$tree/core/src/qx/Good.h" '#pragma once' '#include <string>' '#include "qx/Events.h"' \
  'inline std::string Name(int e) { return e == kEventExit ? "exit" : "other"; }'
plant "$tree/core/src/qx/Good.cpp" '#include "qx/Good.h"' 'int Code() { return kEventExit; }'
plant "$tree/core/src/qx/UsesWithout.h" '#pragma once' 'inline int Exit() { return kEventExit; }'
plant "$tree/core/src/qx/UsesWithout.cpp" '#include <string>' 'std::string Exit() { return std::to_string(kEventExit); }'
plant "$tree/core/src/qx/NoString.h" '#pragma once' 'inline std::string Text() { return "x"; }'

run() {  # run <expected status> <output file> <args...>
  local want=$1 out=$2 status=0
  shift 2
  python3 "$CHECK" "$@" > "$out" 2>&1 || status=$?
  [ "$status" -eq "$want" ] || fail "status $status, not $want, for $*: $(cat "$out")"
}

flags="-I$tree/core/src"
run 0 "$work/good.txt" "--flags=$flags" "$tree/core/src/qx/Good.h" "$tree/core/src/qx/Good.cpp" "$tree/core/src/qx/Events.h"
grep -q "3 files compiled alone, 0 failed" "$work/good.txt" || fail "clean files: $(cat "$work/good.txt")"

run 1 "$work/bad.txt" "--flags=$flags" "$tree/core/src/qx/Good.h" "$tree/core/src/qx/UsesWithout.h" \
  "$tree/core/src/qx/UsesWithout.cpp" "$tree/core/src/qx/NoString.h"
for f in UsesWithout.h UsesWithout.cpp NoString.h; do
  grep -q "qx/$f does not compile alone" "$work/bad.txt" || fail "$f not named: $(cat "$work/bad.txt")"
done
grep -q "Good.h does not compile" "$work/bad.txt" && fail "Good.h named"
grep -q "kEventExit" "$work/bad.txt" || fail "the undeclared name is not shown"
grep -q "4 files compiled alone, 3 failed" "$work/bad.txt" || fail "counts: $(cat "$work/bad.txt")"

# In a tree of its own: the files the last commit changed, and those changed
# since, committed or not; the clean ones already there are not asked again.
repo="$work/repo"
mkdir -p "$repo/scripts"
cp "$CHECK" "$repo/scripts/"
cp -r "$tree/core" "$repo/"
rm "$repo/core/src/qx/UsesWithout.h" "$repo/core/src/qx/UsesWithout.cpp" "$repo/core/src/qx/NoString.h"
git -C "$repo" init -q
git -C "$repo" -c user.name=t -c user.email=t@localhost add -A
git -C "$repo" -c user.name=t -c user.email=t@localhost commit -q -m base
plant "$repo/core/src/qx/Later.h" '#pragma once' 'inline int Later() { return kEventExit; }'
git -C "$repo" -c user.name=t -c user.email=t@localhost add -A
git -C "$repo" -c user.name=t -c user.email=t@localhost commit -q -m later
flags="-I$repo/core/src"
CHECK="$repo/scripts/check-includes.py"
run 1 "$work/changed.txt" "--flags=$flags"
grep -q "core/src/qx/Later.h does not compile alone" "$work/changed.txt" || fail "Later.h: $(cat "$work/changed.txt")"
grep -q "1 files compiled alone, 1 failed" "$work/changed.txt" || fail "changed counts: $(cat "$work/changed.txt")"
plant "$repo/core/src/qx/Later.h" '#pragma once' '#include "qx/Events.h"' 'inline int Later() { return kEventExit; }'
plant "$repo/core/src/qx/New.cpp" 'int New() { return kEventExit; }'
run 1 "$work/uncommitted.txt" "--flags=$flags"
grep -q "core/src/qx/New.cpp does not compile alone" "$work/uncommitted.txt" || fail "New.cpp: $(cat "$work/uncommitted.txt")"
grep -q "2 files compiled alone, 1 failed" "$work/uncommitted.txt" || fail "uncommitted counts: $(cat "$work/uncommitted.txt")"
run 1 "$work/all.txt" "--flags=$flags" --all
grep -q "5 files compiled alone, 1 failed" "$work/all.txt" || fail "--all counts: $(cat "$work/all.txt")"

[ "$failed" -eq 0 ] && echo "check-includes-test: passed"
exit "$failed"
