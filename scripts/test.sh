#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once in a plain
# build (then installs it in both forms, deployment and trying, and builds and
# runs programs from each), once under AddressSanitizer and UBSan. A third
# build under ThreadSanitizer runs the suites labelled tsan: the asynchronous
# interface, connections and reconnections, and calls from several threads at
# once. Every build fails on any compiler warning.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVRA_WARNINGS_AS_ERRORS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300
# Install into temporary directories; build and run programs from them alone.
bash tests/install/check_install.sh build

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DOVRA_SANITIZE=ON -DOVRA_WARNINGS_AS_ERRORS=ON
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600

# Any data race report ends the process with a failure; the suppressions
# name only frames inside omniORB and ACE.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVRA_SANITIZE=thread -DOVRA_WARNINGS_AS_ERRORS=ON
cmake --build build-tsan -j"$jobs" --target ovra_tsan_suites
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp:${TSAN_OPTIONS:-}"
ctest --test-dir build-tsan --output-on-failure -j"$jobs" --timeout 600 -L tsan
