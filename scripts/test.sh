#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build,
# the AddressSanitizer + UndefinedBehaviorSanitizer build, and a short run
# of each fuzz target.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

vantor_install "${VANTOR_PACKAGES_RUN[@]}" "${VANTOR_PACKAGES_TEST[@]}"

echo "== plain build"
vantor_build "$VANTOR_ROOT/build"
ctest --test-dir "$VANTOR_ROOT/build" --output-on-failure -j "$VANTOR_JOBS"

echo "== sanitizer build"
vantor_build "$VANTOR_ROOT/build-sanitize" -DVANTOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="print_stacktrace=1" \
  ctest --test-dir "$VANTOR_ROOT/build-sanitize" --output-on-failure -j "$VANTOR_JOBS"

echo "== fuzz targets"
# Only the fuzz targets and what they link.
CC=clang CXX=clang++ cmake -S "$VANTOR_ROOT" -B "$VANTOR_ROOT/build-fuzz" -G Ninja -DVANTOR_FUZZ=ON \
  -DVANTOR_TESTS=OFF -DVANTOR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
cmake --build "$VANTOR_ROOT/build-fuzz" -j "$VANTOR_JOBS" --target fuzz/all
fuzz_seconds="${VANTOR_FUZZ_SECONDS:-20}"
for target in "$VANTOR_ROOT"/build-fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  echo "-- $(basename "$target") for ${fuzz_seconds}s"
  corpus="$VANTOR_ROOT/build-fuzz/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$VANTOR_ROOT/fuzz/corpus/$(basename "$target")" ] && seeds=("$VANTOR_ROOT/fuzz/corpus/$(basename "$target")")
  "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 "$corpus" "${seeds[@]}" 2>&1 | tail -n 3
done
