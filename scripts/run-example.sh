#!/usr/bin/env bash
# Installs what is missing, builds, and runs the example client against a
# stand-in TQR server started on loopback. Needs no test framework: the
# build in build-example/ leaves the tests out. It builds everything else, so
# the directory can be installed right after.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --example
cmake -S . -B build-example -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build-example -j"$(nproc)"
exec build-example/examples/ovra_demo build-example/examples/ovra_example
