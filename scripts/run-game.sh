#!/usr/bin/env bash
# Starts the game from a build directory: a window when a display is there,
# otherwise the headless demo with a readable timeline.
set -euo pipefail
build=${1:-build/default}
bin="$build/app/roadwing"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin"
fi
echo "No display found: running the headless demo (scripts/demo.rw)."
events=$(mktemp /tmp/roadwing-demo-XXXXXX.jsonl)
"$bin" --headless --data-dir "$(mktemp -d /tmp/roadwing-demo-data-XXXXXX)" \
  --script scripts/demo.rw --events "$events" || status=$?
"$bin" --timeline "$events"
echo
echo "To play in a window, run 'make run' on a desktop session (X11 or Wayland),"
echo "or start $bin directly with DISPLAY set."
exit "${status:-0}"
