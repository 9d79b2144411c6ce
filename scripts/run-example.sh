#!/usr/bin/env bash
# Installs what is missing, builds, and runs the example client against a
# stand-in TQR server started on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target ovra_demo ovra_example
exec build/examples/ovra_demo build/examples/ovra_example
