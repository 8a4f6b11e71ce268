#!/usr/bin/env bash
# Start-up of two builds of the engine side by side, in a window too
# (bench/startup.sh has the headless figure alone), every figure in one
# run (the launches of the two alternate, so that both see the same load):
#   - headless, launch to the first command traced;
#   - in a window (one Xvfb server), launch to the first painted frame;
#   - launch to the first painted dialog (a text input at the game's start).
# Medians of LAUNCHES runs (default 10); each line ends with after/before.
# Each build keeps its own configuration folder between its launches, as
# a player's does (the first launch of each is a cold one).
#
#   bench/startup-window.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR
#
# Needs xvfb and the x11 headers (for the paint probe).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -eq 2 ] || { echo "usage: bench/startup-window.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR" >&2; exit 2; }
before="$(cd "$1" && pwd)"
after="$(cd "$2" && pwd)"
launches=${LAUNCHES:-10}
for build in "$before" "$after"; do
  for needed in vantor36 vantor-tool; do
    [ -x "$build/$needed" ] || { echo "startup: $build/$needed is not built" >&2; exit 2; }
  done
done
command -v Xvfb >/dev/null || { echo "startup: install xvfb" >&2; exit 2; }
[ -f /usr/include/X11/Xlib.h ] || { echo "startup: install libx11-dev" >&2; exit 2; }

tool="$after/vantor-tool"
source "$root/bench/launch_common.sh"
start_xvfb

headless() {  # BUILD SIDE: microseconds to the first traced command
  local t0
  t0=$(date +%s%N)
  head -n 1 < <("$1/vantor36" --headless --config-dir "$work/config-$2" --trace --max-steps 1 "$work/idle" 2>&1 >/dev/null) >/dev/null
  echo "$((($(date +%s%N) - t0) / 1000))"
}
paint() {  # BUILD SIDE GAME: milliseconds to the first painted pixel
  # The window's own memory goes (each launch opens the same window); the
  # rest of the configuration folder stays.
  rm -f "$work/config-$2/registry.reg"
  "$work/first_paint" 10000 "$1/vantor36" --config-dir "$work/config-$2" --mute --scale 1 "$work/$3" 2>/dev/null || true
}

echo "# start-up, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load: $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A results
for _ in $(seq "$launches"); do
  for side in before after; do
    build=${!side}
    results[$side-headless]+="$(headless "$build" "$side") "
    results[$side-frame]+="$(paint "$build" "$side" idle) "
    sleep 0.2
    results[$side-dialog]+="$(paint "$build" "$side" dialog) "
    sleep 0.2
  done
done

printf '%-44s %8s %8s  %s\n' "(medians of $launches launches)" before after after/before
row() {  # LABEL KEY DIVISOR TARGET
  local b a
  b=$(tr ' ' '\n' <<<"${results[before-$2]}" | median | awk -v d="$3" '{printf "%.1f", $1/d}')
  a=$(tr ' ' '\n' <<<"${results[after-$2]}" | median | awk -v d="$3" '{printf "%.1f", $1/d}')
  printf '%-44s %8s %8s  %s  (target <= %s ms)\n' "$1" "$b" "$a" "$(ratio "$a" "$b")" "$4"
}
row "headless start-up to the first command, ms" headless 1000 15
row "launch to the first painted frame, ms" frame 1 100
row "launch to the first painted dialog, ms" dialog 1 50
