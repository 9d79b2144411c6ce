#!/usr/bin/env bash
# Installs a build in the two forms a machine takes it in, then builds and
# runs programs from each install alone:
# - deployment: a plain install into one prefix, the platform stand-ins (the
#   component platform-standins) into a directory of their own that the
#   loader finds through LD_LIBRARY_PATH, as it finds a machine's own
#   platform libraries through ld.so.conf;
# - trying: both into one prefix, where the libraries find the stand-ins
#   beside them through their RUNPATH $ORIGIN.
# In each, the C example (pkg-config) and two C++ programs (find_package)
# answer 2050201 where no server listens and list the disk groups of the
# stand-in TQR server. Also: the two parts share no file, a DESTDIR install
# under /usr carries no RUNPATH or RPATH, nothing installed names a path of
# this machine's trees, and every installed header compiles as <ovra/NAME>.
#   tests/install/check_install.sh BUILD_DIR
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd -P)
build=$(cd "$1" && pwd -P)
work=$(mktemp -d /tmp/ovra-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "install check: $*" >&2; exit 1; }
log=$work/install.log

deploy=$work/deploy      # deployment form: the plain install ...
platform=$work/platform  # ... and the stand-ins apart
try=$work/try            # trying form: both in one prefix
destdir=$work/destdir    # both under /usr, staged
install() { cmake --install "$build" "$@" >> "$log" || { cat "$log"; fail "cmake --install $* failed"; }; }
install --prefix "$deploy"
install --component platform-standins --prefix "$platform"
install --prefix "$try"
install --component platform-standins --prefix "$try"
DESTDIR=$destdir install --prefix /usr
DESTDIR=$destdir install --component platform-standins --prefix /usr

# ---- what each part installs
files() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort); }
files "$deploy" > "$work/deploy.files"
files "$platform" > "$work/platform.files"
[ -s "$work/platform.files" ] || fail "the component platform-standins installs nothing"
shared=$(comm -12 "$work/deploy.files" "$work/platform.files")
[ -z "$shared" ] || fail "installed both by a plain install and by platform-standins: $shared"
libdir=$(dirname "$(find "$deploy" -name libovra.so.1 -print -quit)")
[ -d "$libdir" ] || fail "libovra.so.1 not installed"
libname=${libdir#"$deploy"/}
plain_libs=$(find "$deploy" -name 'lib*.so*' -printf '%f\n' | sort | tr '\n' ' ')
[ "$plain_libs" = "libovra.so libovra.so.1 libovra.so.1.0.0 libovra_cxx.so libovra_cxx.so.1 libovra_cxx.so.1.0.0 " ] ||
  fail "a plain install writes these libraries: $plain_libs"
if find "$platform" -name '*ovra*.so*' -o -name ovra.pc -o -name 'ovralib.h' -o -name 'ovraConfig*.cmake' | grep .; then
  fail "platform-standins installs files of the library itself"
fi
standins=()
for lib in "$platform/$libname"/lib*.so.*.*.*; do
  standins+=("$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')")
done
[ ${#standins[@]} -gt 0 ] || fail "no stand-in library in $platform/$libname"

# ---- nothing installed names the source tree, the build tree or the install
# directories themselves: not a RUNPATH, debug information, a string of a
# library, ovra.pc, the CMake files or the reference pages
if found=$(grep -rlF -e "$src" -e "$build" -e "$work" "$deploy" "$platform" "$try" "$destdir"); then
  fail "names a path of this machine: $found"
fi

# ---- RUNPATH: $ORIGIN outside the system library directories, none inside
for lib in "$deploy/$libname"/lib*.so.*.*.* "$platform/$libname"/lib*.so.*.*.* "$try/$libname"/lib*.so.*.*.*; do
  runpath=$(readelf -d "$lib" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = '$ORIGIN' ] || fail "${lib#"$work"/} has RUNPATH '$runpath'"
  ! readelf -d "$lib" | grep -q '(RPATH)' || fail "${lib#"$work"/} has an RPATH"
done
system_libs=$(find "$destdir" -name 'lib*.so.*.*.*')
[ "$(echo "$system_libs" | wc -l)" -eq $((2 + ${#standins[@]})) ] || fail "under /usr: $system_libs"
for lib in $system_libs; do
  if readelf -d "$lib" | grep -E '\((RUNPATH|RPATH)\)'; then fail "${lib#"$destdir"} carries a run path"; fi
done

# ---- both include forms: <ovra/NAME> with -I<prefix>/include (and the ORB's
# and ACE's flags for the C++ interface), from the plain install alone
for header in $(grep '^include/ovra/' "$work/deploy.files" | sed 's|^include/||'); do
  case $header in
    ovra/ovralib.h|ovra/ovra_fast_backup.h)
      compile=(cc -std=c99 -pedantic-errors -x c) ;;
    *)
      compile=(c++ -std=c++17 -x c++ $(pkg-config --cflags omniORB4 omniDynamic4 ACE)) ;;
  esac
  echo "#include <$header>" | "${compile[@]}" -Wall -Wextra -Werror -fsyntax-only -I"$deploy/include" - ||
    fail "#include <$header> does not compile with -I<prefix>/include"
done

# ---- programs built from one form: the C example through ovra.pc
# (<ovralib.h>), two C++ programs through find_package(ovra)
#   build_programs PREFIX OUT [VAR=VALUE...]  (the environment of the build)
build_programs() {
  local prefix=$1 out=$2
  shift 2
  mkdir -p "$out"
  env "$@" PKG_CONFIG_PATH="$prefix/$libname/pkgconfig" sh -c 'cc -std=c99 -Wall -Wextra -Werror -pedantic-errors \
      -o "$1" "$2" $(pkg-config --cflags --libs ovra) -Wl,-rpath,"$3"' sh \
      "$out/ovra_example" "$src/examples/ovra_example.c" "$prefix/$libname" ||
    fail "the C example does not build from $prefix"
  env "$@" cmake -S "$src/tests/install/consumer" -B "$out/consumer" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF > "$out/consumer.log" ||
    { cat "$out/consumer.log"; fail "the C++ programs do not configure from $prefix"; }
  grep -qxF "ovra_DIR:PATH=$prefix/$libname/cmake/ovra" "$out/consumer/CMakeCache.txt" ||
    fail "find_package(ovra) found another package: $(grep '^ovra_DIR' "$out/consumer/CMakeCache.txt")"
  env "$@" cmake --build "$out/consumer" > "$out/consumer-build.log" ||
    { cat "$out/consumer-build.log"; fail "the C++ programs do not build from $prefix"; }
}

# Every program loads libovra from PREFIX, each platform library from
# PLATFORM_DIR, nothing from the source or build tree.
#   check_loads PREFIX PLATFORM_DIR OUT [VAR=VALUE...]
check_loads() {
  local prefix=$1 platform_dir=$2 out=$3 program soname found
  shift 3
  for program in "$out/ovra_example" "$out/consumer/ovra_sendc_consumer" "$out/consumer/ovra_status_consumer"; do
    env "$@" ldd "$program" > "$out/ldd"
    ! grep -F -e "$src" -e "$build" "$out/ldd" || fail "$(basename "$program") loads from the source or build tree"
    for soname in libovra.so.1 libovra_cxx.so.1 "${standins[@]}"; do
      found=$(awk -v so="$soname" '$1 == so { print $3 }' "$out/ldd")
      case $soname in libovra*) want=$prefix/$libname/$soname ;; *) want=$platform_dir/$libname/$soname ;; esac
      [ "$found" = "$want" ] || { cat "$out/ldd"; fail "$(basename "$program") loads $soname from '$found', not $want"; }
    done
  done
}

# Where nothing listens, each answers that it is not connected (2050201);
# against the stand-in server, which the example launcher of the build
# starts, each lists the disk groups. This runs outside ctest, so its time is
# bounded here: timeout stops the launcher, the program and the servers
# together (they share its process group).
#   run_programs OUT [VAR=VALUE...]
run_programs() {
  local out=$1 program status port
  shift
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  for program in "$out/ovra_example" "$out/consumer/ovra_status_consumer"; do
    status=0
    timeout -k 10 60 env "$@" "$program" "127.0.0.1:$port" > "$out/run.log" 2>&1 || status=$?
    if [ "$status" -ne 1 ] || ! grep -qE '(failed: |status )2050201$' "$out/run.log"; then
      cat "$out/run.log"; fail "$(basename "$program") with no server: status $status, not 2050201"
    fi
    sed 's/^/  /' "$out/run.log"
  done
  for program in "$out/ovra_example" "$out/consumer/ovra_sendc_consumer" "$out/consumer/ovra_status_consumer"; do
    status=0
    timeout -k 10 120 "$build/examples/ovra_demo" "$(command -v env)" "$@" "$program" > "$out/run.log" 2>&1 || status=$?
    [ "$status" -ne 124 ] || { cat "$out/run.log"; fail "$(basename "$program") still ran after 120 s"; }
    [ "$status" -eq 0 ] || { cat "$out/run.log"; fail "$(basename "$program") failed against the stand-in server"; }
    sed 's/^/  /' "$out/run.log"
  done
}

echo "install check: deployment form, libovra in $deploy, the platform libraries in $platform"
build_programs "$deploy" "$work/deploy-programs" LD_LIBRARY_PATH="$platform/$libname"
check_loads "$deploy" "$platform" "$work/deploy-programs" LD_LIBRARY_PATH="$platform/$libname"
run_programs "$work/deploy-programs" LD_LIBRARY_PATH="$platform/$libname"

echo "install check: trying form, libovra and the stand-ins in $try"
build_programs "$try" "$work/try-programs" -u LD_LIBRARY_PATH
check_loads "$try" "$try" "$work/try-programs" -u LD_LIBRARY_PATH
run_programs "$work/try-programs" -u LD_LIBRARY_PATH

echo "install check: both forms built and ran the C example and the C++ programs from the install alone"
