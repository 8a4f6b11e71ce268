# What the launch benchmarks share (sourced): a scratch folder removed at
# the end with the processes in `pids`, the two test games, the paint
# probe, medians and ratios, and a private Xvfb server.
#
# Needs `tool` (a vantor-tool) and `root` (the source tree) set.

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

scene() {  # NAME: a game folder from the assembly on stdin
  cat >"$work/$1.vsa"
  "$tool" scn asm "$work/$1.vsa" -o "$work/$1" >/dev/null
}
# One line of text, then a click wait; and a text input at the start.
scene idle <<'EOF_GAME'
page 1
start:
    text "ヴァンター３６の一行。"
    A
    ZZ 0, 0
EOF_GAME
scene dialog <<'EOF_GAME'
page 1
start:
    MS 12, "ななし"
    MI 12, 6, "なまえを入れてください"
    ZZ 0, 0
EOF_GAME

cc -O2 -o "$work/first_paint" "$root/bench/first_paint.c" -lX11

median() { { grep -E '^[0-9.]+$' || true; } | sort -n | awk '{v[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b+0==0 || a=="nan" || b=="nan") print "nan"; else printf "%.2f", a/b}'; }

start_xvfb() {  # a server of our own on DISPLAY, no sound device
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  pids+=("$!")
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "$(basename "$0"): Xvfb did not start" >&2; exit 2; }
  export DISPLAY=":$(head -n 1 "$work/display")"
  export SDL_AUDIODRIVER=dummy
  # A lock directory of our own: another copy running elsewhere on this
  # machine (one per user) must not turn these launches away.
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR="$work/runtime"
}
