#!/usr/bin/env bash
# Installs a build into a temporary prefix, checks that nothing installed
# names the build or the source tree, then builds from that prefix alone the
# C example (pkg-config) and a C++ program (find_package(ovra)) and runs both
# against the stand-in TQR server, which the example launcher starts.
#   tests/install/check_install.sh BUILD_DIR
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd -P)
build=$(cd "$1" && pwd -P)
work=$(mktemp -d /tmp/ovra-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "install check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log"

# Nothing installed carries a path of either tree: not the RUNPATH, the
# debug information or a string of a library, not ovra.pc, not the CMake files.
if found=$(grep -rlF -e "$src" -e "$build" "$prefix"); then
  fail "names the source or build tree: $found"
fi
libdir=$(dirname "$(find "$prefix" -name libovra.so.1 -print -quit)")
[ -d "$libdir" ] || fail "libovra.so.1 not installed"
for lib in "$libdir"/lib*.so.*.*.*; do
  runpath=$(readelf -d "$lib" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = '$ORIGIN' ] || fail "$(basename "$lib") has RUNPATH '$runpath'"
  soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ -e "$libdir/$soname" ] || fail "$(basename "$lib"): no $soname beside it"
done
[ -e "$libdir/libovra.so.1.0.0" ] && [ -e "$libdir/libovra_cxx.so.1.0.0" ] ||
  fail "libovra.so.1.0.0 and libovra_cxx.so.1.0.0 expected in $libdir"

# The C example, compiled and linked through ovra.pc only.
export PKG_CONFIG_PATH=$libdir/pkgconfig
cc -std=c99 -Wall -Wextra -Werror -pedantic-errors -o "$work/ovra_example" \
   "$src/examples/ovra_example.c" $(pkg-config --cflags --libs ovra) -Wl,-rpath,"$libdir"

# The C++ program, through find_package(ovra) from the prefix only.
cmake -S "$src/tests/install/consumer" -B "$work/consumer" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF > "$work/consumer.log" ||
  { cat "$work/consumer.log"; fail "the C++ program does not configure"; }
grep -qxF "ovra_DIR:PATH=$libdir/cmake/ovra" "$work/consumer/CMakeCache.txt" ||
  fail "find_package(ovra) found another package: $(grep '^ovra_DIR' "$work/consumer/CMakeCache.txt")"
cmake --build "$work/consumer" > "$work/consumer-build.log" ||
  { cat "$work/consumer-build.log"; fail "the C++ program does not build"; }

# Both load the installed libraries and nothing of the build tree.
for program in "$work/ovra_example" "$work/consumer/ovra_sendc_consumer"; do
  if ldd "$program" | grep -F -e "$src" -e "$build"; then
    fail "$(basename "$program") loads from the source or build tree"
  fi
  ldd "$program" | grep -qF "$libdir/libovra.so.1" ||
    fail "$(basename "$program") does not load $libdir/libovra.so.1"
done

# Run both against the stand-in TQR server. This runs outside ctest, so its
# time is bounded here: timeout stops the launcher, the program and the
# servers together (they share its process group).
for program in "$work/ovra_example" "$work/consumer/ovra_sendc_consumer"; do
  status=0
  timeout -k 10 120 "$build/examples/ovra_demo" "$program" > "$work/run.log" 2>&1 || status=$?
  [ "$status" -ne 124 ] || { cat "$work/run.log"; fail "$(basename "$program") still ran after 120 s"; }
  [ "$status" -eq 0 ] || { cat "$work/run.log"; fail "$(basename "$program") failed against the stand-in server"; }
  sed 's/^/  /' "$work/run.log"
done
echo "install check: built and ran the C example and the C++ program from $prefix alone"
