#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Desktop tests run under a private Xvfb display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FP_BUILD_DIR:-$root/build}
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$@"
cd "$build"
jobs=$(nproc)
status=0
ctest --output-on-failure -j "$jobs" -LE desktop || status=$?
if ctest -N -L desktop | grep -q "Total Tests: [1-9]"; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L desktop || status=$?
fi
exit $status
