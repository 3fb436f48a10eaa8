#!/usr/bin/env bash
# The hostile environment is hostile: the desktop's fontconfig gives a serif
# face for "Helvetica" and "sans", the clock reads Chatham's offset, the
# language is German, and there is no home folder to write to.
set -euo pipefail
WRAP="$(cd "$(dirname "$0")" && pwd)/hostile-env.sh"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
out=$(bash "$WRAP" bash -c 'echo "home=${HOME-unset} lang=$LANG offset=$(date +%z)"
  mkdir -p "$XDG_CONFIG_HOME" 2> /dev/null && echo "config=made" || echo "config=none"
  if command -v fc-match > /dev/null; then
    echo "helvetica=$(fc-match -f "%{family[0]}" Helvetica) sans=$(fc-match -f "%{family[0]}" sans)"
  fi')
echo "$out"
case "$out" in *"home=unset"*) ;; *) fail "HOME is set" ;; esac
case "$out" in *"lang=de_DE.UTF-8"*) ;; *) fail "LANG" ;; esac
case "$out" in *"offset=+1245"* | *"offset=+1345"*) ;; *) fail "the time zone" ;; esac
case "$out" in *"config=none"*) ;; *) fail "an XDG folder could be made" ;; esac
if command -v fc-match > /dev/null; then
  case "$out" in *"helvetica=DejaVu Serif sans=DejaVu Serif"*) ;; *) fail "the desktop's fonts are not changed" ;; esac
fi
[ "$failed" -eq 0 ] && echo "hostile-env-test: passed"
exit "$failed"
