#!/usr/bin/env bash
# The shared library exports exactly the functions its public headers declare:
# nothing declared is missing, nothing internal leaks out.
set -euo pipefail
lib=$1; shift
declared=$(cat "$@" | tr '\n' ' ' | grep -oE 'OVRA_API[^;(]*\(' |
           sed -E 's/\($//; s/.*[ *]([A-Za-z_][A-Za-z0-9_]*)$/\1/' | grep -v '^__attribute__$' | sort -u)
exported=$(nm -D --defined-only "$lib" | awk '$2 == "T" { print $3 }' | sort -u)
missing=$(comm -23 <(echo "$declared") <(echo "$exported"))
extra=$(comm -13 <(echo "$declared") <(echo "$exported"))
[ -z "$missing" ] || { echo "declared but not exported:"; echo "$missing"; }
[ -z "$extra" ] || { echo "exported but not declared:"; echo "$extra"; }
[ -z "$missing$extra" ] && echo "exports match the public headers ($(echo "$declared" | wc -l) functions)"
