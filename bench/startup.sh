#!/usr/bin/env bash
# Headless start-up, launch to the first command, of two builds in one run:
# the launches alternate between them so that both see the same machine.
#
#   bench/startup.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR [LAUNCHES]   (default 30)
#
# Prints the machine's load, then each build's median and the ratio, and
# the processor time (user and system) a launch takes, which a busy machine
# disturbs less than the wall clock. Where Xvfb and the X11 headers are
# there, also the launch to the first painted frame of a window (a private
# server, no sound device, --mute, a fresh configuration but for the
# remembered font files), alternating too.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

before="$(cd "$1" && pwd)"
after="$(cd "$2" && pwd)"
launches="${3:-30}"
for build in "$before" "$after"; do
  [ -x "$build/vantor36" ] || { echo "startup: $build/vantor36 is not built" >&2; exit 2; }
done

work="$(mktemp -d)"
xvfb_pid=
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
printf 'page 1\nstart:\n    ! v1, 1\n    @ start\n' >"$work/idle.vsa"
"$after/vantor-tool" scn asm "$work/idle.vsa" -o "$work/idle" >/dev/null

launch() {  # BUILD: microseconds from the launch to the first traced command
  local t0
  t0=$(date +%s%N)
  head -n 1 < <("$1/vantor36" --headless --config-dir "$work/config" --trace --max-steps 1 "$work/idle" 2>&1 >/dev/null) >/dev/null
  echo $((($(date +%s%N) - t0) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

launch "$before" >/dev/null
launch "$after" >/dev/null
: >"$work/before"
: >"$work/after"
for _ in $(seq "$launches"); do
  launch "$before" >>"$work/before"
  launch "$after" >>"$work/after"
done
b=$(median <"$work/before")
a=$(median <"$work/after")
cpu_ms() {  # BUILD: processor milliseconds per launch, over all the launches
  local TIMEFORMAT='%U %S' t
  t=$( { time (for _ in $(seq "$launches"); do "$1/vantor36" --headless --config-dir "$work/config" --max-steps 1 "$work/idle" >/dev/null 2>&1; done); } 2>&1 )
  echo "$t" | awk -v n="$launches" '{ printf "%.1f", ($1 + $2) * 1000 / n }'
}
cb=$(cpu_ms "$before")
ca=$(cpu_ms "$after")
echo "load: $(uptime)"
awk -v b="$b" -v a="$a" -v n="$launches" 'BEGIN {
  printf "headless start-up to the first command, ms: before %.1f, after %.1f, after/before %.2f (medians of %d)\n",
         b / 1000, a / 1000, a / b, n }'
awk -v b="$cb" -v a="$ca" 'BEGIN { printf "processor time per launch, ms: before %.1f, after %.1f, after/before %.2f\n", b, a, a / b }'

# --- launch to the first painted frame ------------------------------------
if ! command -v Xvfb >/dev/null || [ ! -f /usr/include/X11/Xlib.h ]; then
  echo "launch to the first painted frame: not measured (needs xvfb and libx11-dev)"
  exit 0
fi
cc -O2 -o "$work/first_paint" "$root/bench/first_paint.c" -lX11
printf 'page 1\nstart:\n    text "\xe3\x83\xb4\xe3\x82\xa1\xe3\x83\xb3\xe3\x82\xbf\xe3\x83\xbc"\n    A\n    ZZ 0, 0\n' >"$work/line.vsa"
"$after/vantor-tool" scn asm "$work/line.vsa" -o "$work/line" >/dev/null
Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "startup: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n 1 "$work/display")" SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

paint() {  # BUILD: milliseconds from the launch to the first painted frame
  mkdir -p "$work/window-config"
  find "$work/window-config" -mindepth 1 -maxdepth 1 ! -name font-files.txt ! -name compose-cache -exec rm -rf {} +
  "$work/first_paint" 10000 "$1/vantor36" --config-dir "$work/window-config" --mute --scale 1 "$work/line" 2>/dev/null || true
  sleep 0.2
}
paint "$before" >/dev/null
paint "$after" >/dev/null
: >"$work/before-paint"
: >"$work/after-paint"
for _ in $(seq "$launches"); do
  paint "$before" >>"$work/before-paint"
  paint "$after" >>"$work/after-paint"
done
pb=$(grep -E '^[0-9.]+$' "$work/before-paint" | median)
pa=$(grep -E '^[0-9.]+$' "$work/after-paint" | median)
echo "load: $(uptime)"
awk -v b="$pb" -v a="$pa" -v n="$launches" 'BEGIN {
  printf "launch to the first painted frame, ms: before %.1f, after %.1f, after/before %.2f (medians of %d)\n",
         b, a, a / b, n }'
