// Effects driven by the elapsed time: boxes, wipes, blinds and openings
// from and towards the centre lines.
#include <algorithm>

#include "graphics/transition_player.h"

namespace vantor::graphics::effects {
namespace {

constexpr int kRing = 16;

// The 16-pixel ring at `inset` from the destination's edges.
void copyRing(EffectRun& run, int inset) {
  const int w = run.rect.w;
  const int h = run.rect.h;
  const int left = inset;
  const int right = w - inset;
  const int top = inset;
  const int bottom = h - inset;
  // An inset that has passed the centre leaves nothing to copy.
  if (left >= right || top >= bottom) return;
  // The top band is cut to the height that is left, and the lower band starts no higher than its
  // end, so the two never overlap. With 20 rows left, the top takes 16, the bottom 4, and the
  // sides get a height of 0.
  const int band = std::min(kRing, bottom - top);
  run.copy(left, top, right - left, band, false);
  const int lowTop = std::max(top + band, bottom - kRing);
  run.copy(left, lowTop, right - left, bottom - lowTop, false);
  const int sideTop = top + band;
  const int sideHeight = lowTop - sideTop;
  const int side = std::min(kRing, right - left);
  run.copy(left, sideTop, side, sideHeight, false);
  // The same rule across the width: the right strip starts after the left one even where fewer
  // than 32 columns remain.
  const int rightSide = std::max(left + side, right - kRing);
  run.copy(rightSide, sideTop, right - rightSide, sideHeight, false);
}

// Rings from the outside in (or the inside out), ring i once (i + 1) × T
// has passed.
void boxes(EffectRun& run, const EffectParams& params, bool inwards) {
  const uint32_t stepTime = run.stepTime(40, params.stepTime);
  // The shorter side decides the number of rings. For 640 × 400, half is 200 and 13 rings are
  // needed, since 12 × 16 is just 192.
  const int half = std::min(run.rect.w, run.rect.h) / 2;
  int rings = 0;
  while (kRing * rings < half) ++rings;
  ElapsedClock clock(run.clock);
  for (int i = 0; i < rings;) {
    if (run.stopped()) return;
    // The test uses the time since the start, not since the last ring, so rings that are overdue
    // follow each other without idling.
    if (clock.elapsed() < static_cast<uint32_t>(i + 1) * stepTime) {
      clock.idle();
      continue;
    }
    // Inwards starts at inset 0; outwards starts at the largest inset, 192 when there are 13
    // rings.
    copyRing(run, kRing * (inwards ? i : rings - 1 - i));
    run.presentDestination();
    ++i;
  }
}

// Copies a run of lines [from, to) across the destination.
void copyLines(EffectRun& run, bool columns, int from, int to) {
  if (to <= from) return;
  if (columns) run.copy(from, 0, to - from, run.rect.h);
  else run.copy(0, from, run.rect.w, to - from);
}

// A wipe of 8 lines per T from one side; then the whole rectangle.
void wipe(EffectRun& run, const EffectParams& params, bool columns, bool reverse) {
  const uint32_t stepTime = run.stepTime(20, params.stepTime);
  const int length = columns ? run.rect.w : run.rect.h;
  ElapsedClock clock(run.clock);
  int done = 0;
  while (done < length) {
    if (run.stopped()) return;
    // A step time of 20 and 50 elapsed give 50 × 8 / 20 = 20 lines. The cap at `length` keeps a
    // late call inside the rectangle, and the 64-bit product cannot wrap.
    const int reached = static_cast<int>(std::min<uint64_t>(length, uint64_t{clock.elapsed()} * 8 / stepTime));
    if (reached > done) {
      if (reverse) copyLines(run, columns, length - reached, length - done);
      else copyLines(run, columns, done, reached);
      done = reached;
    } else {
      clock.idle();
    }
  }
  run.fullCopy();
}

// Blinds: pass j copies the lines `lines(j)` of every band, one pass per T.
void blinds(EffectRun& run, const EffectParams& params, bool columns, int passes, int (*first)(int), int (*second)(int)) {
  // `first` and `second` map the pass number to line offsets within a band, which lets one loop
  // serve blinds that open from the middle and blinds that run from one edge.
  const uint32_t stepTime = run.stepTime(30, params.stepTime);
  const int length = columns ? run.rect.w : run.rect.h;
  ElapsedClock clock(run.clock);
  for (int j = 0; j < passes;) {
    if (run.stopped()) return;
    // Pass 0 is due at once. Later passes are measured from the start, so a delay is caught up
    // without idling.
    if (clock.elapsed() < static_cast<uint32_t>(j) * stepTime) {
      clock.idle();
      continue;
    }
    for (int band = 0; band < length; band += 16) {
      const int a = band + first(j);
      const int b = band + second(j);
      // The last band may be cut short by the edge, so each line is checked against `length`. When
      // both functions give the same offset, the second copy is skipped.
      if (a < length) copyLines(run, columns, a, a + 1);
      if (b != a && b < length) copyLines(run, columns, b, b + 1);
    }
    ++j;
  }
}

// Opening from (or closing towards) the centre line, 8 lines per T on
// each side; the odd line left over last.
void centre(EffectRun& run, const EffectParams& params, bool columns, bool open) {
  const uint32_t stepTime = run.stepTime(30, params.stepTime);
  const int length = columns ? run.rect.w : run.rect.h;
  // For an odd length this rounds down, and the two halves leave one line over for the end of the
  // routine.
  const int m = length / 2;
  ElapsedClock clock(run.clock);
  int done = 0;
  while (done < m) {
    if (run.stopped()) return;
    const int r = static_cast<int>(std::min<uint64_t>(m, uint64_t{clock.elapsed()} * 8 / stepTime));
    if (r <= done) {
      clock.idle();
      continue;
    }
    if (open) {
      copyLines(run, columns, m - r, m - done);
      copyLines(run, columns, m + done, m + r);
    } else {
      copyLines(run, columns, length - r, length - done);
      copyLines(run, columns, done, r);
    }
    done = r;
  }
  if (length & 1) {
    const int last = open ? length - 1 : m;
    copyLines(run, columns, last, last + 1);
  }
}

int blindOpenLow(int j) { return 8 - j; }
int blindOpenHigh(int j) { return 8 + j; }
int blindRow(int j) { return j; }

}  // namespace

void boxIn(EffectRun& run, const EffectParams& params) { boxes(run, params, true); }
void boxOut(EffectRun& run, const EffectParams& params) { boxes(run, params, false); }
void wipeRight(EffectRun& run, const EffectParams& params) { wipe(run, params, true, false); }
void wipeLeft(EffectRun& run, const EffectParams& params) { wipe(run, params, true, true); }
void wipeDown(EffectRun& run, const EffectParams& params) { wipe(run, params, false, false); }
void wipeUp(EffectRun& run, const EffectParams& params) { wipe(run, params, false, true); }
// Nine passes take the offsets from 8 down to 0 and from 8 up to 16. Offset 16 is already the
// first line of the next band.
void verticalBlinds(EffectRun& run, const EffectParams& params) {
  blinds(run, params, true, 9, blindOpenLow, blindOpenHigh);
}
// Both functions return the pass number, so each pass copies one line per band, from offset 0 to
// 16.
void horizontalBlinds(EffectRun& run, const EffectParams& params) {
  blinds(run, params, false, 17, blindRow, blindRow);
}
void openVertical(EffectRun& run, const EffectParams& params) { centre(run, params, true, true); }
void closeVertical(EffectRun& run, const EffectParams& params) { centre(run, params, true, false); }
void openHorizontal(EffectRun& run, const EffectParams& params) { centre(run, params, false, true); }
void closeHorizontal(EffectRun& run, const EffectParams& params) { centre(run, params, false, false); }

}  // namespace vantor::graphics::effects
