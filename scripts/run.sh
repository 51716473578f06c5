#!/usr/bin/env bash
# Installs what is missing, builds the program into build/ (or $FP_BUILD_DIR)
# without tests and benchmarks, and starts it with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FP_BUILD_DIR:-$root/build}
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$build" -DFP_BUILD_TESTS=OFF -DFP_BUILD_BENCH=OFF -- fubopaint
exec "$build/fubopaint" "$@"
