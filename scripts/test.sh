#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build,
# the AddressSanitizer + UndefinedBehaviorSanitizer build, the Release build,
# the ThreadSanitizer tests, and a short run of each fuzz target. The builds are the presets of
# CMakePresets.json; warnings are errors in all of them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

vantor_install "${VANTOR_PACKAGES_RUN[@]}" "${VANTOR_PACKAGES_TEST[@]}"

cd "$VANTOR_ROOT"
for preset in plain sanitize release; do
  echo "== $preset build"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$VANTOR_JOBS"
  ctest --preset "$preset" -j "$VANTOR_JOBS"
done

echo "== thread sanitizer (the tests labelled tsan)"
cmake --preset tsan
cmake --build --preset tsan -j "$VANTOR_JOBS"
ctest --preset tsan -j "$VANTOR_JOBS"

echo "== fuzz targets"
# Only the fuzz targets and what they link.
cmake --preset fuzz
cmake --build --preset fuzz -j "$VANTOR_JOBS"
fuzz_seconds="${VANTOR_FUZZ_SECONDS:-20}"
for target in "$VANTOR_ROOT"/build-fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  echo "-- $(basename "$target") for ${fuzz_seconds}s"
  corpus="$VANTOR_ROOT/build-fuzz/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$VANTOR_ROOT/fuzz/corpus/$(basename "$target")" ] && seeds=("$VANTOR_ROOT/fuzz/corpus/$(basename "$target")")
  "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=30 "$corpus" "${seeds[@]}" 2>&1 | tail -n 3
done
