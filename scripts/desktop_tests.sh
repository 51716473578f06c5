#!/usr/bin/env bash
# desktop_tests.sh [CTEST ARGS...]: runs the desktop tests of the build in
# the current folder side by side, each on one of a few private Xvfb
# screens (1280 x 1024) that ctest hands out as "displays" resources
# (scripts/desktop_test_display.sh puts a test on its display). A test
# mostly waits for the X server and the program it starts, so up to four
# run at once even on two processors; FP_DESKTOP_JOBS sets how many. Each
# server picks a free display number itself (-displayfd): nothing races for
# one. A server left without clients would reset itself, and a program
# connecting in that moment is refused, so the servers never reset. The
# exit status is ctest's.
set -uo pipefail
jobs=${FP_JOBS:-$(nproc)}
count=${FP_DESKTOP_JOBS:-$((jobs < 4 ? jobs : 4))}
displays=()
servers=()
trap '((${#servers[@]} == 0)) || kill "${servers[@]}" 2>/dev/null' EXIT
for ((i = 0; i < count; i++)); do
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/fp-display.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  servers+=($!)
  number=""
  read -r -t 60 number <"$fifo"
  rm -f "$fifo"
  [[ -n $number ]] && displays+=("$number")
done
if ((${#displays[@]} == 0)); then
  echo "desktop tests: Xvfb did not start" >&2
  exit 1
fi
mkdir -p Testing
spec=$(mktemp "${TMPDIR:-/tmp}/fp-displays.XXXXXX.json")
{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
  sep=""
  for number in "${displays[@]}"; do
    printf '%s{"id": "d%s", "slots": 1}' "$sep" "$number"
    sep=", "
  done
  printf ']}]}\n'
} >"$spec"
# A test that hangs (a tool waiting for input it will never get) fails after
# five minutes instead of holding up the rest; the longest take about one.
ctest --output-on-failure --no-tests=error -L '^desktop$' -j "${#displays[@]}" --timeout 300 --resource-spec-file "$spec" "$@"
status=$?
rm -f "$spec"
exit $status
