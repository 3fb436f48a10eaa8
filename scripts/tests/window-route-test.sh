#!/usr/bin/env bash
# The window route (scripts/window-route.sh) against the built program on
# freshly generated content: from the main menu through the first racer
# event to the career hub under xvfb-run, by xdotool's clicks and arrow
# keys (WINDOW_ROUTE_DRIVER=pad: the race on a virtual game pad). Skipped
# (exit 77) when xvfb-run, xdotool or ImageMagick is missing.
#   window-route-test.sh <zarn> <make-sample-content> <output folder>
# The output folder keeps the screenshots and both logs of the last run.
set -euo pipefail
# shellcheck source=scripts/tests/sample-content.sh
source "$(dirname "$0")/sample-content.sh"
PROGRAM=$1
MAKE_CONTENT=$2
OUT=$3
for tool in xvfb-run xdotool import compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing; the window route needs xvfb-run, xdotool and ImageMagick (scripts/setup-deps.sh)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample_content "$MAKE_CONTENT" "$work/content"
bash "$(dirname "$0")/../window-route.sh" --program "$PROGRAM" --content "$work/content" --out "$OUT"
