#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo game: in a window
# when there is a display, otherwise headless with a script. Its saves are
# kept beside the build (demo-saves), so the built game stays as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

vantor_install "${VANTOR_PACKAGES_RUN[@]}"
# A build of its own: the program, the tools and the demo, no tests.
build="$VANTOR_ROOT/build-play"
vantor_build "$build" -DVANTOR_TESTS=OFF -DVANTOR_BENCH=OFF
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/vantor36" --save-dir "$build/demo-saves" "$@" "$build/demo-game"
fi

echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): playing the demo headless."
"$build/vantor36" --headless --script "$VANTOR_ROOT/demo/demo.script" \
  --max-steps 100000 --save-dir "$build/demo-saves" \
  --state-out "$build/demo-state.json" --screenshot-out "$build/demo-screenshot.png" \
  "$@" "$build/demo-game"
echo "End state:  $build/demo-state.json"
echo "Screenshot: $build/demo-screenshot.png"
