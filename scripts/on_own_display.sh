#!/usr/bin/env bash
# on_own_display.sh COMMAND [ARGS...]: runs the command on an X display of
# its own, a private 1280 x 1024 Xvfb screen. The server picks a free display
# number itself (-displayfd), so commands started side by side never race
# for one, and nothing one test leaves on its screen (a window, a grab, the
# clipboard's owner) reaches another. The server ends with the command,
# whose exit status is the script's.
set -uo pipefail
fifo=$(mktemp -u "${TMPDIR:-/tmp}/fp-display.XXXXXX")
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
server=$!
number=""
read -r -t 60 number <"$fifo"
rm -f "$fifo"
if [[ -z $number ]]; then
  echo "on_own_display: Xvfb did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
DISPLAY=:$number "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
