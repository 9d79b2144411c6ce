#!/usr/bin/env bash
# The shared library exports exactly the functions its public headers declare:
# nothing declared is missing, nothing internal leaks out. Each carries a
# version node of the library's soname (OVRA_1.x for libovra.so.1), none is
# unversioned (Base).
#   check_exports.sh LIBRARY HEADER...
set -euo pipefail
lib=$1; shift
declared=$(cat "$@" | tr '\n' ' ' | grep -oE 'OVRA_API[^;(]*\(' |
           sed -E 's/\($//; s/.*[ *]([A-Za-z_][A-Za-z0-9_]*)$/\1/' | grep -v '^__attribute__$' | sort -u)
# NAME@@NODE (default version), NAME@NODE (older one) or plain NAME (Base).
symbols=$(readelf --dyn-syms --wide "$lib" | awk '$4 == "FUNC" && $7 != "UND" { print $8 }' | sort -u)
exported=$(echo "$symbols" | sed 's/@.*//' | sort -u)
major=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[.*\.so\.\([0-9]*\)\]/\1/p')
[ -n "$major" ] || { echo "$lib has no versioned soname"; exit 1; }
unversioned=$(echo "$symbols" | grep -vE "@@?OVRA_${major}\.[0-9]+$" || true)
missing=$(comm -23 <(echo "$declared") <(echo "$exported"))
extra=$(comm -13 <(echo "$declared") <(echo "$exported"))
[ -z "$missing" ] || { echo "declared but not exported:"; echo "$missing"; }
[ -z "$extra" ] || { echo "exported but not declared:"; echo "$extra"; }
[ -z "$unversioned" ] || { echo "exported without a version node OVRA_${major}.x:"; echo "$unversioned"; }
[ -z "$missing$extra$unversioned" ] &&
  echo "exports match the public headers, each with a version node OVRA_${major}.x ($(echo "$declared" | wc -l) functions)"
