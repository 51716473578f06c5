#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FP_BUILD_DIR:-$root/build}
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" -DFP_BUILD_TESTS=OFF -DFP_BUILD_BENCH=OFF
exec "$build/fubopaint" "$@"
