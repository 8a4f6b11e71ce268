#!/usr/bin/env bash
# The explorer on the demo game: paths per second, for one job and for
# several. Usage: bench/explore_bench.sh [BUILD_DIR] [JOBS]
set -euo pipefail
build=${1:-build}
jobs=${2:-4}
out=$(mktemp -d "${TMPDIR:-/tmp}/vantor-explore-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT
for n in 1 "$jobs"; do
  start=$(date +%s.%N)
  "$build/vantor-tool" explore "$build/demo-game" -o "$out/jobs-$n" --jobs "$n" 2>"$out/progress-$n" >/dev/null
  end=$(date +%s.%N)
  paths=$(grep -o '"end":' "$out/jobs-$n/explore.json" | wc -l)
  runs=$(tail -n 1 "$out/progress-$n" | sed -n 's/.* \([0-9]*\) runs.*/\1/p')
  awk -v n="$n" -v p="$paths" -v r="$runs" -v s="$start" -v e="$end" \
    'BEGIN { t = e - s; printf "jobs %s: %d paths, %d runs in %.2f s: %.2f paths/s, %.1f runs/s\n", n, p, r, t, p / t, r / t }'
done
cmp -s "$out/jobs-1/explore.json" "$out/jobs-$jobs/explore.json" && echo "same report for 1 and $jobs jobs"
