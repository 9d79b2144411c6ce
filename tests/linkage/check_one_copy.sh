#!/usr/bin/env bash
# One copy of the C++ interface per process: libovra.so takes the generated
# code, its type codes and value factories and the helpers from
# libovra_cxx.so, and neither it nor any program of the build defines again
# what libovra_cxx.so defines.
#   check_one_copy.sh LIBOVRA_CXX LIBOVRA [PROGRAM...]
set -euo pipefail
cxx=$1 lib=$2; shift 2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

soname=$(readelf -d "$cxx" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
status=0
if ! readelf -d "$lib" | grep -qF "(NEEDED)             Shared library: [$soname]"; then
  echo "$(basename "$lib") does not link $soname"
  status=1
fi

# What the library defines once: its functions and data, not the inline and
# template code that every user of a header may hold a weak copy of.
nm -D --defined-only "$cxx" | awk '$2 ~ /^[TDBR]$/ { print $3 }' | sort -u > "$tmp/cxx"
[ -s "$tmp/cxx" ] || { echo "no definitions read from $cxx"; exit 1; }
for bin in "$lib" "$@"; do
  # every definition of the binary, hidden ones included, but weak copies
  # and the data a program holds for the library (copy relocations: the
  # library uses the program's instance, there is still one)
  nm --defined-only "$bin" 2>/dev/null | awk '$2 !~ /^[WwVvu]$/ { print $3 }' | sort -u > "$tmp/bin"
  readelf -rW "$bin" | awk '$3 == "R_X86_64_COPY" { sub(/@.*/, "", $5); print $5 }' | sort -u > "$tmp/copied"
  again=$(comm -12 "$tmp/cxx" "$tmp/bin" | comm -23 - "$tmp/copied")
  if [ -n "$again" ]; then
    echo "$(basename "$bin") holds its own copy of $(echo "$again" | wc -l) definitions of $soname, e.g.:"
    echo "$again" | head -5 | c++filt | sed 's/^/  /'
    status=1
  fi
done
[ "$status" -ne 0 ] || echo "one copy: $(basename "$lib") and $# programs take $(wc -l < "$tmp/cxx") definitions from $soname"
exit "$status"
