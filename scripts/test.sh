#!/usr/bin/env bash
# Installs what is missing, builds the program, its tests and benchmarks into
# build-tests/ (or $FP_TEST_BUILD_DIR) and runs every test: the headless ones,
# one short run of each benchmark, then the desktop tests under a private
# Xvfb display. Extra arguments go to cmake. A run that finds no tests fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FP_TEST_BUILD_DIR:-$root/build-tests}
jobs=${FP_JOBS:-$(nproc)}
bash "$root/scripts/setup.sh" --tests
bash "$root/scripts/build.sh" "$build" -DFP_BUILD_TESTS=ON -DFP_BUILD_BENCH=ON "$@"
cd "$build"
status=0
ctest --output-on-failure --no-tests=error -j "$jobs" -LE desktop || status=$?
if ctest -N -L desktop | grep -q "Total Tests: [1-9]"; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --no-tests=error -L desktop || status=$?
fi
exit $status
