#!/usr/bin/env bash
# The web requests' TLS verification is fixed on: every source that sets
# libcurl's peer or host check sets the peer check to 1 and the host check
# to 2, never to a variable or another value, and nothing turns verbose
# output on. Prints each offending line and fails.
#   tls-verification-fixed.sh [ROOT]
set -euo pipefail
ROOT=${1:-"$(dirname "$0")/../.."}
cd "$ROOT"
failed=0
folders=(app/src core/src modules tools)
check() {
  local option=$1 allowed=$2
  # Every mention of the option followed by a comma is a setting of it.
  while IFS= read -r line; do
    case "$line" in
      *"$option, $allowed)"*) ;;
      *) echo "tls-verification-fixed: $line   ($option is only ever $allowed)"; failed=1 ;;
    esac
  done < <(grep -rnE --include='*.cpp' --include='*.h' "$option[[:space:]]*," "${folders[@]}" || true)
}
check CURLOPT_SSL_VERIFYPEER 1L
check CURLOPT_SSL_VERIFYHOST 2L
check CURLOPT_VERBOSE 0L
settings=$(grep -rnE --include='*.cpp' "CURLOPT_SSL_VERIFY(PEER|HOST)[[:space:]]*," "${folders[@]}" | wc -l)
if [ "$settings" -eq 0 ]; then
  echo "tls-verification-fixed: no source sets the checks at all"
  failed=1
fi
[ "$failed" = 0 ] && echo "tls-verification-fixed: $settings setting(s), all fixed on"
exit "$failed"
