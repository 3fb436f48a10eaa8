#!/usr/bin/env bash
# The login store's Secret Service path: a private session bus
# (dbus-run-session) with a keyring of the run's own, unlocked by
# gnome-keyring-daemon, then the store's tests against it. Without those
# two programs the test is skipped (status 77) with the reason printed.
#   secret-service-test.sh <app_general_http_tests>
set -euo pipefail
TESTS=$1
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup-deps.sh installs dbus-daemon and gnome-keyring)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 0700 -p "$work/home" "$work/data" "$work/runtime"
# Everything the keyring keeps stays in the run's folders; the bus ends
# with the run, and the keyring daemon with its bus.
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home"
status=0
timeout 300 dbus-run-session -- bash -c '
  set -euo pipefail
  # A keyring password of the run: the login keyring is made and unlocked.
  printf "zarn-test-keyring" | gnome-keyring-daemon --unlock --components=secrets > /dev/null
  QX_SECRET_SERVICE_TEST=1 "$1" --gtest_filter="SecretServiceStoreTest.*"
' secret-service-test "$TESTS" > "$work/log" 2>&1 || status=$?
# The bus daemon's note that it may not raise its file limit is no fault.
grep -v "Failed to set fd limit" "$work/log" || true
exit "$status"
