#!/usr/bin/env bash
# The docs check passes a small clean tree and fails each planted fault in a
# copy of it: a README over 10,240 bytes, a command or tree path named in
# code that the tree lacks (inline, indented and fenced), a link to a
# missing docs/ page and a page's link to a missing file. Paths of build
# folders and generated content, web links and anchors are not faults.
set -euo pipefail
CHECK="$(cd "$(dirname "$0")/.." && pwd)/check-docs.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
passed=0

fail() { echo "FAIL: $*"; failed=1; }

clean="$work/clean"
mkdir -p "$clean/scripts/tests" "$clean/tools/make-sample-content" "$clean/docs"
touch "$clean/scripts/run-main.sh" "$clean/scripts/tests/two-player-race.sh"
cat > "$clean/README.md" <<'EOF'
# Game

Run it: `bash scripts/run-main.sh` (frames in `build/release/frames`, the
script `build/release/content/scripts/game.script`).

    build/ci/tools/make-sample-content /tmp/content

```
tools/make-sample-content
```

Read [the run](docs/run.md), [its snapshots](docs/run.md#snapshots), the
[web](https://example.org/x) and [this part](#game).
EOF
cat > "$clean/docs/run.md" <<'EOF'
# The run

`scripts/tests/two-player-race.sh`; back to [the README](../README.md).
EOF

# expect <name> <pass|fail> <root> [text the output must hold]
expect() {
  local name=$1 want=$2 root=$3 text=${4:-} out status=0
  out=$(bash "$CHECK" "$root" 2>&1) || status=$?
  if [ "$want" = pass ] && [ "$status" -ne 0 ]; then
    fail "$name: the check failed: $out"
  elif [ "$want" = fail ] && [ "$status" -eq 0 ]; then
    fail "$name: the check passed"
  elif [ -n "$text" ] && [[ "$out" != *"$text"* ]]; then
    fail "$name: the output does not say \"$text\": $out"
  else
    passed=$((passed + 1))
  fi
}

# copy <name>: a fresh copy of the clean tree for one case.
copy() {
  rm -rf "${work:?}/$1"
  cp -r "$clean" "$work/$1"
  echo "$work/$1"
}

# pad <file> <bytes>: the file grown to that size with a trailing comment.
pad() {
  local have
  have=$(wc -c < "$1")
  printf '%*s' "$(($2 - have))" '' | tr ' ' 'x' >> "$1"
}

expect "the clean tree" pass "$clean"

root=$(copy at-limit)
pad "$root/README.md" 10240
expect "a README of exactly 10,240 bytes" pass "$root"

root=$(copy too-long)
pad "$root/README.md" 10241
expect "a README of 10,241 bytes" fail "$root" "10241 bytes"

cases=(
  "an inline command|Then \`bash scripts/run-gone.sh\`.|scripts/run-gone.sh"
  "an indented command|    tools/race-gone --content /tmp/c|tools/race-gone"
  "a missing docs page|See [fuzzing](docs/fuzzing.md).|docs/fuzzing.md"
  "a missing relative file|See [the notes](NOTES.txt#top).|NOTES.txt"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name line text <<<"$c"
  root=$(copy case)
  printf '\n%s\n' "$line" >> "$root/README.md"
  expect "$name" fail "$root" "README.md:$(wc -l < "$root/README.md"): "
  expect "$name, named" fail "$root" "$text"
done

root=$(copy fenced)
printf '\n```\nbash scripts/fenced-gone.sh\n```\n' >> "$root/README.md"
expect "a fenced command" fail "$root" "scripts/fenced-gone.sh"

root=$(copy page-link)
printf '\n[Benchmarks](benchmarks.md)\n' >> "$root/docs/run.md"
expect "a page's missing link" fail "$root" "docs/run.md:"

root=$(copy page-path)
printf '\n`scripts/tests/gone-test.sh`\n' >> "$root/docs/run.md"
expect "a page's missing path" fail "$root" "scripts/tests/gone-test.sh"

root=$(copy no-readme)
rm "$root/README.md"
expect "no README" fail "$root" "README.md: missing"

echo "check-docs-test: $passed passed"
exit "$failed"
