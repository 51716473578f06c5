#!/usr/bin/env bash
# Installs what is missing, builds the program, its tests and benchmarks into
# build-tests/ (or $FP_TEST_BUILD_DIR) and runs every test: the headless ones,
# one short run of each benchmark, then the desktop tests under a private
# Xvfb display. Extra arguments go to cmake. A run that finds no tests fails.
# The last lines sum up every step: counts, the failed tests' names and the
# exit status.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FP_TEST_BUILD_DIR:-$root/build-tests}
jobs=${FP_JOBS:-$(nproc)}
bash "$root/scripts/setup.sh" --tests
bash "$root/scripts/build.sh" "$build" -DFP_BUILD_TESTS=ON -DFP_BUILD_BENCH=ON "$@"
cd "$build"
status=0
summary=()

# Runs ctest with the given arguments (after a name for the step), keeps its
# output in Testing/NAME.log and adds the step's line to the summary.
step() {
  local name=$1 log=Testing/${1// /-}.log code=0
  shift
  mkdir -p Testing
  rm -f Testing/Temporary/LastTestsFailed.log
  "$@" 2>&1 | tee "$log" || code=$?
  local line failed=""
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [[ -f Testing/Temporary/LastTestsFailed.log ]]; then
    failed=$(cut -d: -f2- Testing/Temporary/LastTestsFailed.log | paste -sd ' ' -)
  fi
  if [[ $line =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    local failures=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    line="$((total - failures)) of $total passed, $failures failed"
  else
    line="did not run to the end"
  fi
  local note=""
  ((code == 0)) || { status=$code; note=" (ctest exit status $code)"; }
  summary+=("$name: $line${failed:+: $failed}$note")
}

step "headless tests" ctest --output-on-failure --no-tests=error -j "$jobs" -LE '^(desktop|bench)$'
step "benchmarks" ctest --output-on-failure --no-tests=error -j "$jobs" -L '^bench$'
if ctest -N -L '^desktop$' | grep -q "Total Tests: [1-9]"; then
  # Side by side, each on a private Xvfb screen (scripts/desktop_tests.sh).
  step "desktop tests" env FP_JOBS="$jobs" bash "$root/scripts/desktop_tests.sh"
else
  summary+=("desktop tests: none built (no desktop backend in this build)")
fi

echo
echo "test: summary"
for line in "${summary[@]}"; do echo "  $line"; done
if ((status == 0)); then
  echo "test: every step passed (exit status 0)"
else
  echo "test: FAILED (exit status $status)"
fi
exit $status
