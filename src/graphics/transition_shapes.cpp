// The zoom and the circles opening from and closing towards the centre.
#include <algorithm>
#include <cmath>

#include "graphics/primitives.h"
#include "graphics/transition_player.h"

namespace vantor::graphics::effects {
namespace {

// Both circles also change their radius by this much per step, so in the opening circle each ring
// starts where the previous one ended.
constexpr int kRingWidth = 10;

// The radius that reaches the rectangle's corners, plus one.
int outerRadius(const EffectRun& run) {
  // The integer division comes first, so odd sizes lose half a pixel. A 640 × 400 rectangle gives
  // halves of 320 and 200, a diagonal of 377.36 and a result of 378.
  const double halfW = run.rect.w / 2;
  const double halfH = run.rect.h / 2;
  return static_cast<int>(std::sqrt(halfH * halfH + halfW * halfW)) + 1;
}

// Half the circle's width `row` lines from its centre: radius 10 and row 6 give 8. A row on or
// beyond the circle gives 0 instead of the root of a negative number.
int halfChord(int radius, int row) {
  const double square = static_cast<double>(radius) * radius - static_cast<double>(row) * row;
  return square <= 0 ? 0 : static_cast<int>(std::sqrt(square));
}

// On every row within the circle of radius q, the part outside the circle
// of radius q − 10; then the square around the centre is presented.
void copyRing(EffectRun& run, int q) {
  const int cx = run.rect.w / 2;
  const int cy = run.rect.h / 2;
  const int inner = q - kRingWidth;
  auto span = [&](int row, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, run.rect.w);
    if (to > from) run.copy(from, row, to - from, 1, false);
  };
  for (int i = -q + 1; i < q; ++i) {
    const int row = cy + i;
    if (row < 0 || row >= run.rect.h) continue;
    const int outer = halfChord(q, i);
    // A row that also crosses the inner circle is copied as two pieces. With q = 20 and i = 0,
    // outer is 20 and hole is 10, so the middle 20 pixels are left alone.
    if (inner > 0 && std::abs(i) < inner) {
      const int hole = halfChord(inner, i);
      span(row, cx - outer, cx - hole);
      span(row, cx + hole, cx + outer);
    } else {
      span(row, cx - outer, cx + outer);
    }
  }
  const int left = std::max(cx - q, 0);
  const int top = std::max(cy - q, 0);
  run.presentArea(left, top, std::min(cx + q, run.rect.w) - left, std::min(cy + q, run.rect.h) - top);
}

}  // namespace

void zoom(EffectRun& run, const EffectParams& params) {
  const uint32_t stepTime = run.stepTime(5, params.stepTime);
  const int w = run.rect.w;
  const int h = run.rect.h;
  ElapsedClock clock(run.clock);
  int shown = 0;
  while (shown < 256) {
    if (run.stopped()) return;
    // The scale in 256ths follows the elapsed time, so a late step skips sizes instead of
    // lengthening the zoom. With a step time of 5 the full 256 is reached at 320. The product is
    // taken in 64 bits so that it cannot wrap.
    const int r = static_cast<int>(std::min<uint64_t>(256, uint64_t{clock.elapsed()} * 4 / stepTime));
    if (r <= shown) {
      clock.idle();
      continue;
    }
    shown = r;
    const int zw = w * r / 256;
    const int zh = h * r / 256;
    // Half of the unused width and height goes on each side: w = 640 at r = 128 gives zw = 320,
    // starting 160 from the left.
    stretchCopy(run.screen, run.rect.dx + (w - zw) / 2, run.rect.dy + (h - zh) / 2, zw, zh, run.rect.sx, run.rect.sy,
                w, h, 0, run.window);
  }
  run.fullCopy();
}

void circleOpen(EffectRun& run, const EffectParams& params) {
  StepSchedule schedule(run.clock, run.stepTime(20, params.stepTime));
  const int limit = outerRadius(run);
  for (int q = kRingWidth; q < limit; q += kRingWidth) {
    if (run.stopped()) return;
    copyRing(run, q);
    schedule.wait();
  }
  // A stop can arrive during the last wait, after the loop's own check. The full copy also fills
  // the corners that the last circle leaves out.
  if (!run.stopped()) run.fullCopy();
}

void circleClose(EffectRun& run, const EffectParams& params) {
  StepSchedule schedule(run.clock, run.stepTime(20, params.stepTime));
  // A limit of 378 runs 378, 368, … 18. That last ring leaves a disc of radius 8 for the full
  // copy.
  for (int q = outerRadius(run); q > 9; q -= kRingWidth) {
    if (run.stopped()) return;
    copyRing(run, q);
    schedule.wait();
  }
  if (!run.stopped()) run.fullCopy();
}

}  // namespace vantor::graphics::effects
