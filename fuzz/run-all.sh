#!/usr/bin/env bash
# fuzz/run-all.sh [MINUTES]: builds the fuzz targets (the fuzz preset) and
# runs every one of them for MINUTES (10) minutes, as many at a time as
# there are cores (VANTOR_JOBS to say otherwise), each on its own corpus in
# build-fuzz/corpus/<target>, seeded from fuzz/corpus/<target>. Then prints
# one line per target: executions, executions per second, coverage (edges),
# new corpus inputs, and crashes (inputs kept in build-fuzz/artifacts/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes="${1:-10}"
jobs="${VANTOR_JOBS:-$(nproc 2>/dev/null || echo 2)}"
build="$root/build-fuzz"

cd "$root"
# The targets that write files (volumes, saves, the configuration file) run
# in memory where the system has a tmpfs.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" >/dev/null

logs="$build/logs"
mkdir -p "$logs"
run_target() {
  local target="$1" name
  name="$(basename "$target")"
  local corpus="$build/corpus/$name" artifacts="$build/artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  local seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  "$target" -max_total_time="$((minutes * 60))" -print_final_stats=1 -rss_limit_mb=2048 -timeout=30 \
    -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" >"$logs/$name.log" 2>&1 || true
}
export -f run_target
export build root minutes logs

targets=("$build"/fuzz/*_fuzz)
echo "running ${#targets[@]} targets for $minutes min, $jobs at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target "$1"' _ {}

printf '%-32s %14s %10s %10s %8s %8s\n' target execs exec/s coverage new crashes
for target in "${targets[@]}"; do
  name="$(basename "$target")"
  log="$logs/$name.log"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)"
  added="$(sed -n 's/^stat::new_units_added: *//p' "$log" | tail -n 1)"
  coverage="$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)"
  crashes="$(find "$build/artifacts/$name" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | wc -l)"
  printf '%-32s %14s %10s %10s %8s %8s\n' "$name" "${execs:--}" "${rate:--}" "${coverage:--}" "${added:--}" "$crashes"
done
