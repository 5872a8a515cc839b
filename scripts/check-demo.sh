#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the demo command as far as a user sees it: Korvane's window must open on the simulated
# COM 1 and close again with Esc, which ends the demo with success. Needs a display and xdotool;
# without one: xvfb-run -a bash scripts/check-demo.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
log=$(mktemp)
demo_pid=""
finish() {
  [ -z "$demo_pid" ] || kill "$demo_pid" 2>/dev/null || true
  rm -f "$log"
}
trap finish EXIT

# Qt maps more than one window of the program's class; the dialog is the one that shows.
korvane_window() {
  xdotool search --onlyvisible --class korvane 2>/dev/null | head -n 1 || true
}

give_up() {
  cat "$log" >&2
  echo "check-demo: $*" >&2
  exit 1
}

bash "$here/scripts/demo.sh" >"$log" 2>&1 &
demo_pid=$!

# The first start may still have to build.
window=""
for _ in $(seq 300); do
  window=$(korvane_window)
  if [ -n "$window" ] || ! kill -0 "$demo_pid" 2>/dev/null; then break; fi
  sleep 1
done
[ -n "$window" ] || give_up "no Korvane window appeared"
echo "check-demo: window \"$(xdotool getwindowname "$window")\" is open; pressing Esc"

# Esc as typed on the keyboard (XTEST) into the focused dialog, again until the program ends.
for _ in $(seq 30); do
  kill -0 "$demo_pid" 2>/dev/null || break
  window=$(korvane_window)
  [ -z "$window" ] || xdotool windowfocus "$window" key Escape 2>/dev/null || true
  sleep 1
done
kill -0 "$demo_pid" 2>/dev/null && give_up "Esc did not close Korvane"
status=0
wait "$demo_pid" || status=$?
demo_pid=""
[ "$status" -eq 0 ] || give_up "demo.sh ended with exit $status"
echo "check-demo: Korvane closed and the demo ended cleanly"
