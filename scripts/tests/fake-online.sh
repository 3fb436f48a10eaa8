# shellcheck shell=bash
# Sourced by the scripts that run the game against the stand-in services:
# fake_online_base LOG waits (bounded: 20 s) for the ready line fake-online
# writes into LOG once it listens and prints the services' base address;
# it prints nothing and returns 1 when no loopback address came.
fake_online_base() {
  local log=$1 base
  for _ in $(seq 1 200); do
    grep -q '^listening on ' "$log" 2>/dev/null && break
    sleep 0.1
  done
  base=$(sed -n 's/^listening on //p' "$log")
  case "$base" in
    https://127.0.0.1:*/) echo "$base" ;;
    *) return 1 ;;
  esac
}
