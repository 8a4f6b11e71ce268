#!/usr/bin/env bash
# Headless start-up, launch to the first command, of two builds in one run:
# the launches alternate between them so that both see the same machine.
#
#   bench/startup.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR [LAUNCHES]   (default 30)
#
# Prints the machine's load, then each build's median and the ratio, and
# the processor time (user and system) a launch takes, which a busy machine
# disturbs less than the wall clock.
set -euo pipefail

before="$(cd "$1" && pwd)"
after="$(cd "$2" && pwd)"
launches="${3:-30}"
for build in "$before" "$after"; do
  [ -x "$build/vantor36" ] || { echo "startup: $build/vantor36 is not built" >&2; exit 2; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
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
