#!/usr/bin/env bash
# The library takes from the platform libraries only what a deployment's own
# libraries provide (platform_interface.txt): a function that exists only in
# our stand-ins would leave libovra unable to load beside the real ones.
#   check_platform_imports.sh INTERFACE_LIST LIBRARY... -- PLATFORM_LIBRARY...
set -euo pipefail
list=$1; shift
libs=()
while [ "$1" != "--" ]; do libs+=("$1"); shift; done
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

grep -v -e '^#' -e '^$' "$list" > "$tmp/allowed"
for platform in "$@"; do nm -D --defined-only "$platform" | awk '{ print $3 }'; done | sort -u > "$tmp/provided"
status=0
for lib in "${libs[@]}"; do
  nm -D --undefined-only "$lib" | awk '{ sub(/@.*/, "", $2); print $2 }' | sort -u |
    comm -12 - "$tmp/provided" | c++filt > "$tmp/taken"
  [ -s "$tmp/taken" ] || { echo "$(basename "$lib") takes nothing from the platform libraries"; status=1; }
  while IFS= read -r name; do
    ok=0
    while IFS= read -r allowed; do
      case "$allowed" in
        *::) [[ "$name" == "$allowed"* ]] && ok=1 ;;
        *\() [[ "$name" == "$allowed"* ]] && ok=1 ;;
        *) [ "$name" = "$allowed" ] && ok=1 ;;
      esac
      [ "$ok" -eq 0 ] || break
    done < "$tmp/allowed"
    [ "$ok" -eq 1 ] || { echo "$(basename "$lib") takes $name, which only our stand-ins provide"; status=1; }
  done < "$tmp/taken"
done
[ "$status" -ne 0 ] || echo "platform imports: ${#libs[@]} libraries take only the platform interface"
exit "$status"
