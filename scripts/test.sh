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
# The desktop tests run side by side, each on one of a few private Xvfb
# screens (1280 x 1024) that ctest hands out as "displays" resources; a
# test mostly waits for the X server and the program it starts, so up to
# four run at once even on two processors. Each server picks a free display
# number itself (-displayfd): nothing races for one.
displays=()
servers=()
stop_displays() { ((${#servers[@]} == 0)) || kill "${servers[@]}" 2>/dev/null || true; }
trap stop_displays EXIT
start_display() {
  local fifo number=""
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/fp-display.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  servers+=($!)
  read -r -t 60 number <"$fifo" || true
  rm -f "$fifo"
  [[ -n $number ]] && displays+=("$number")
}
if ctest -N -L '^desktop$' | grep -q "Total Tests: [1-9]"; then
  count=${FP_DESKTOP_JOBS:-$((jobs < 4 ? jobs : 4))}
  for ((i = 0; i < count; i++)); do start_display; done
  if ((${#displays[@]} == 0)); then
    echo "test: Xvfb did not start" >&2
    summary+=("desktop tests: not run (Xvfb did not start)")
    status=1
  else
    spec=Testing/displays.json
    mkdir -p Testing
    {
      printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
      sep=""
      for number in "${displays[@]}"; do
        printf '%s{"id": "d%s", "slots": 1}' "$sep" "$number"
        sep=", "
      done
      printf ']}]}\n'
    } >"$spec"
    step "desktop tests" ctest --output-on-failure --no-tests=error -L '^desktop$' -j "${#displays[@]}" \
      --resource-spec-file "$spec"
  fi
  stop_displays
  servers=()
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
