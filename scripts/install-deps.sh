#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the example need, only those missing.
#   install-deps.sh            everything (build, tests, benchmarks)
#   install-deps.sh --example  what building and running the example needs: no test framework
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  libomniorb4-dev omniidl omniorb-nameserver
  libace-dev
  libsqlite3-dev
)
[ "${1:-}" = "--example" ] || packages+=(libgtest-dev libbenchmark-dev)
[ "${1:-}" = "--example" ] || packages+=(doxygen)  # the reference (docs/)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
