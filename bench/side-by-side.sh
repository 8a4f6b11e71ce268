#!/usr/bin/env bash
# The engine measured beside its anchors, every figure in one run:
#   - a key wait in a real window (one Xvfb server): CPU share, RSS and
#     wake-ups over 5 s, against the peer engine showing the same scene
#     (one line of text, then a click wait);
#   - a counting loop of 1e8 passes against Lua 5.4;
#   - start-up (headless, launch to the first command), launch to the first
#     painted frame and launch to the first painted dialog (seen in the
#     middle of the window, where it opens), medians of 10;
#   - the SDL pump against the headless pump, commands per second.
# Each line ends with the ratio (or the figure against its target).
#
#   bench/side-by-side.sh [BUILD_DIR]     (default: build)
#
# Needs xvfb, x11 headers (for the paint probe), lua5.4 and the peer engine
# (Debian's onscripter); missing test packages are installed with apt-get
# when running as root. VANTOR_ARGS adds options to every windowed run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
engine="$build/vantor36"
tool="$build/vantor-tool"
peer=/usr/games/onscripter
sample_s=5
launches=10
extra=(${VANTOR_ARGS:-})

for needed in "$engine" "$tool"; do
  [ -x "$needed" ] || { echo "side-by-side: $needed is not built" >&2; exit 2; }
done
missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v lua5.4 >/dev/null || missing+=(lua5.4)
[ -x "$peer" ] || missing+=(onscripter)
[ -f /usr/include/X11/Xlib.h ] || missing+=(libx11-dev)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null
  else
    echo "side-by-side: install ${missing[*]}" >&2
    exit 2
  fi
fi

source "$root/bench/launch_common.sh"

# --- the games --------------------------------------------------------------
scene loop <<'EOF'
page 1
start:
    ! v3, 0
outer:
    < 1, outer_done, v3, 6104, 1, 1
    ! v2, 0
inner:
    < 1, inner_done, v2, 16383, 1, 1
    ! v1, v1 + 1
    > inner
inner_done:
    > outer
outer_done:
    ZZ 0, 0
EOF
mkdir -p "$work/peer"
printf '*define\ngame\n*start\n%s@\nend\n' "ヴァンター３６の一行。" | iconv -f UTF-8 -t CP932 >"$work/peer/0.txt"
font="$(fc-match -f '%{file}' 'IPAGothic' 2>/dev/null || true)"
[ -n "$font" ] && ln -s "$font" "$work/peer/default.ttf"

# --- helpers ----------------------------------------------------------------
now_ms() { date +%s%3N; }
cpu_ticks() { awk '{print $14+$15}' "/proc/$1/stat"; }
status_field() { awk -v f="$2:" '$1==f {print $2}' "/proc/$1/status"; }
all_switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '$1=="voluntary_ctxt_switches:" {s+=$2} END {print s+0}'; }

# Samples a running process over $sample_s s: "cpu_percent rss_kb wakeups_per_s all_threads_wakeups_per_s".
sample() {
  local pid=$1 hz t0 t1 v0 v1 a0 a1 w0 w1
  hz=$(getconf CLK_TCK)
  t0=$(cpu_ticks "$pid"); v0=$(status_field "$pid" voluntary_ctxt_switches); a0=$(all_switches "$pid"); w0=$(now_ms)
  sleep "$sample_s"
  t1=$(cpu_ticks "$pid"); v1=$(status_field "$pid" voluntary_ctxt_switches); a1=$(all_switches "$pid"); w1=$(now_ms)
  awk -v t="$((t1 - t0))" -v hz="$hz" -v ms="$((w1 - w0))" -v rss="$(status_field "$pid" VmRSS)" \
      -v v="$((v1 - v0))" -v a="$((a1 - a0))" \
      'BEGIN {printf "%.2f %d %.1f %.1f\n", 100*t/hz/(ms/1000), rss, v/(ms/1000), a/(ms/1000)}'
}

# Starts a program in the background on the Xvfb display, lets it settle,
# samples it and ends it.
measure_window() {
  local pid
  "$@" >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  sleep 3
  if ! kill -0 "$pid" 2>/dev/null; then echo "nan 0 nan nan"; return; fi
  sample "$pid"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

engine_run() {  # GAME [options]: the engine in a window with a fresh configuration
  local game=$1
  shift
  # Only the remembered font files stay, as they do for a player.
  mkdir -p "$work/config"
  find "$work/config" -mindepth 1 -maxdepth 1 ! -name font-files.txt -exec rm -rf {} +
  echo "$engine" --config-dir "$work/config" --mute "${extra[@]}" "$@" "$work/$game"
}

# --- the X server -----------------------------------------------------------
# The server picks a free display number and tells it.
start_xvfb

echo "# side by side, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load: $(cut -d' ' -f1-3 /proc/loadavg)"

# --- a key wait in a window -------------------------------------------------
read -r e_cpu e_rss e_wake e_all <<<"$(measure_window $(engine_run idle --scale 1))"
read -r p_cpu p_rss p_wake p_all <<<"$(measure_window "$peer" --root "$work/peer" --window)"
# The peer has now and then ended before it was sampled: one more try.
if [ "$p_cpu" = nan ]; then
  read -r p_cpu p_rss p_wake p_all <<<"$(measure_window "$peer" --root "$work/peer" --window)"
fi
printf '%-44s %8s %8s  %s\n' "key wait in an Xvfb window" "engine" "peer" "ratio"
printf '%-44s %8s %8s  %s (target <= 0.3, and < 0.5 %%)\n' "  CPU, % of a core" "$e_cpu" "$p_cpu" "$(ratio "$e_cpu" "$p_cpu")"
printf '%-44s %8s %8s  %s (target <= 0.8)\n' "  RSS, MB" "$((e_rss / 1024))" "$((p_rss / 1024))" "$(ratio "$e_rss" "$p_rss")"
printf '%-44s %8s %8s  (target <= 20)\n' "  wake-ups/s, main thread" "$e_wake" "$p_wake"
printf '%-44s %8s %8s\n' "  wake-ups/s, all threads" "$e_all" "$p_all"

# --- the renderers (RENDERERS=1) ---------------------------------------------
if [ "${RENDERERS:-0}" = 1 ]; then
  printf '%-44s %8s %8s\n' "key wait, renderer scale filter" "RSS MB" "CPU %"
  for driver in opengl opengles2 software; do
    choice=gpu
    [ "$driver" = software ] && choice=software
    for scale in 1 2 3; do
      for filter in nearest linear; do
        read -r r_cpu r_rss _ _ <<<"$(SDL_RENDER_DRIVER=$driver measure_window \
          $(engine_run idle --scale "$scale" --filter "$filter" --renderer "$choice"))"
        printf '%-44s %8s %8s\n' "  $driver x$scale $filter" "$((r_rss / 1024))" "$r_cpu"
      done
    done
  done
fi

# --- the loop against Lua ---------------------------------------------------
t0=$(now_ms)
lua5.4 -e 'local x=0 for i=1,1e8 do x=x+i end'
lua_ms=$(($(now_ms) - t0))
t0=$(now_ms)
"$engine" --headless --config-dir "$work/config-loop" --max-steps 400000000 "$work/loop" >/dev/null 2>&1 || true
loop_ms=$(($(now_ms) - t0))
printf '%-44s %8s %8s  %s\n' "1e8 loop passes, ms (engine, lua5.4)" "$loop_ms" "$lua_ms" "$(ratio "$loop_ms" "$lua_ms")"

# --- launches ---------------------------------------------------------------
startups=()
for _ in $(seq "$launches"); do
  t0=$(date +%s%N)
  head -n 1 < <("$engine" --headless --config-dir "$work/config-start" --trace --max-steps 1 "$work/idle" 2>&1 >/dev/null) >/dev/null
  startups+=("$((($(date +%s%N) - t0) / 1000))")
done
startup_ms=$(printf '%s\n' "${startups[@]}" | median | awk '{printf "%.1f", $1/1000}')
printf '%-44s %8s %8s  %s\n' "headless start-up to the first command, ms" "$startup_ms" "" "(median of $launches)"

paint_median() {  # GAME [REGION]: median of the launches to the first painted frame
  local times=() t
  for _ in $(seq "$launches"); do
    t=$(FIRST_PAINT_REGION="${2:-}" "$work/first_paint" 10000 $(engine_run "$1" --scale 1) 2>/dev/null || true)
    [ "$t" != timeout ] && [ -n "$t" ] && times+=("$t")
    sleep 0.2
  done
  printf '%s\n' "${times[@]}" | median
}
frame_ms=$(paint_median idle)
# The dialog opens in the middle of the window; the menu bar along the top
# is no dialog.
dialog_ms=$(paint_median dialog centre)
peer_frame_ms=$(for _ in $(seq "$launches"); do "$work/first_paint" 10000 "$peer" --root "$work/peer" --window 2>/dev/null || true; sleep 0.2; done | grep -v timeout | median)
printf '%-44s %8s %8s  %s (target <= 100 ms)\n' "launch to the first painted frame, ms" "$frame_ms" "$peer_frame_ms" "$(ratio "$frame_ms" 100)"
printf '%-44s %8s\n' "launch to the first painted dialog, ms" "$dialog_ms"
# The game's first command opens the dialog: what the dialog costs is the
# time its game takes to paint it beyond the first frame of a plain game.
dialog_delay=$(awk -v d="$dialog_ms" -v f="$frame_ms" 'BEGIN {if (d=="nan" || f=="nan") print "nan"; else printf "%.1f", d-f}')
printf '%-44s %8s %8s  %s (target <= 50 ms)\n' "  the first dialog beyond the first frame, ms" "$dialog_delay" "" "$(ratio "$dialog_delay" 50)"

# --- the two pumps ----------------------------------------------------------
if [ -x "$build/bench/interpreter_bench" ]; then
  rates=$("$build/bench/interpreter_bench" --benchmark_filter='BM_Loop(Headless|Sdl)Pump$' --benchmark_format=csv 2>/dev/null |
          awk -F, '/BM_Loop/ {for (i=1;i<=NF;i++) if ($i ~ /^[0-9.e+]+$/) last=$i; print $1, last}')
  headless_rate=$(awk '/Headless/ {print $2}' <<<"$rates")
  sdl_rate=$(awk '/Sdl/ {print $2}' <<<"$rates")
  printf '%-44s %8s %8s  %s\n' "commands/s, SDL pump vs headless pump (M)" \
    "$(awk -v r="$sdl_rate" 'BEGIN {printf "%.1f", r/1e6}')" "$(awk -v r="$headless_rate" 'BEGIN {printf "%.1f", r/1e6}')" \
    "$(ratio "$sdl_rate" "$headless_rate")"
else
  echo "commands/s: $build/bench/interpreter_bench is not built (VANTOR_BENCH)"
fi
