#!/usr/bin/env bash
# Checks the README and the pages under docs/ against the tree:
#
#   bash scripts/check-docs.sh [ROOT]     checks the tree at ROOT
#                                         (default: this repository)
#
# - README.md stays within 10 KB (10,240 bytes): it says what the project
#   is, its two commands, the controls, the layout and where to read on;
#   the rest lives in docs/ by subject.
# - Every path of the tree that README.md or a docs/ page names in code
#   (a `code span`, an indented or a fenced block) exists: those starting
#   with scripts/, tools/, bench/, cmake/, core/, app/, modules/, docs/ or
#   .ci/. Paths inside build folders and generated content (build/...,
#   content/...) are made by the commands, not kept in the tree, and are
#   not checked.
# - Every relative link of those files ([text](path), an #anchor dropped)
#   names a file or folder that exists.
#
# Each fault is printed as "file:line: what" and the script fails.
# Needs only bash, awk and coreutils; reads no network.
set -euo pipefail

ROOT=${1:-$(cd "$(dirname "$0")/.." && pwd)}
MAX_README_BYTES=10240
failed=0

fault() {
  echo "check-docs: $*" >&2
  failed=1
}

if [ ! -f "$ROOT/README.md" ]; then
  fault "README.md: missing"
  exit 1
fi

size=$(wc -c < "$ROOT/README.md")
if [ "$size" -gt "$MAX_README_BYTES" ]; then
  fault "README.md: $size bytes, over the $MAX_README_BYTES the README may hold (move the detail to a docs/ page)"
fi

# Prints "LINE<TAB>path KIND<TAB>TARGET" for each tree path named in code
# ("path") and each relative link ("link") of one Markdown file.
references() {
  awk '
    function emit_paths(code,    rest, token) {
      rest = " " code
      while (match(rest, /[^A-Za-z0-9_.\/~$-](scripts|tools|bench|cmake|core|app|modules|docs|\.ci)\/[A-Za-z0-9_.\/-]*/)) {
        token = substr(rest, RSTART + 1, RLENGTH - 1)
        rest = substr(rest, RSTART + RLENGTH)
        sub(/[.\/]+$/, "", token)
        printf "%d\tpath\t%s\n", NR, token
      }
    }
    function emit_links(text,    rest, target) {
      rest = text
      while (match(rest, /\]\([^) ]+\)/)) {
        target = substr(rest, RSTART + 2, RLENGTH - 3)
        rest = substr(rest, RSTART + RLENGTH)
        if (target ~ /^(https?|mailto|ftp):/ || target ~ /^#/)
          continue
        sub(/#.*$/, "", target)
        printf "%d\tlink\t%s\n", NR, target
      }
    }
    /^[ \t]*```/ { fenced = !fenced; next }
    fenced || /^    / { emit_paths($0); next }
    {
      n = split($0, parts, "`")
      prose = ""
      for (i = 1; i <= n; i++) {
        if (i % 2 == 0) emit_paths(parts[i])
        else prose = prose " " parts[i]
      }
      emit_links(prose)
    }
  ' "$1"
}

files=("$ROOT/README.md")
if [ -d "$ROOT/docs" ]; then
  while IFS= read -r -d '' page; do files+=("$page"); done \
    < <(find "$ROOT/docs" -name '*.md' -type f -print0 | LC_ALL=C sort -z)
fi

for file in "${files[@]}"; do
  name=${file#"$ROOT"/}
  dir=$(dirname "$file")
  while IFS=$'\t' read -r line kind target; do
    case "$kind" in
      path)
        [ -e "$ROOT/$target" ] || fault "$name:$line: names $target, which the tree does not hold" ;;
      link)
        [ -e "$dir/$target" ] || fault "$name:$line: links $target, which does not exist" ;;
    esac
  done < <(references "$file")
done

exit "$failed"
