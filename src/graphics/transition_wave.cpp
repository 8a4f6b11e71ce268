// 'CD' 5: the source rows swing in on a sine wave over the background.
#include <cmath>
#include <numbers>

#include "graphics/primitives.h"
#include "graphics/transition_player.h"

namespace vantor::graphics::effects {
namespace {

constexpr int kSwing = 50;

int rowOffset(int n, int row, int h) {
  const int period = h / 3;
  // Rows at rest have offset 0. The test for a zero period keeps rectangles under 3 rows high from
  // dividing by zero.
  if (n + row <= h || period == 0) return 0;
  return static_cast<int>(std::floor(kSwing * std::sin(2 * std::numbers::pi * (n + row) / period)));
}

}  // namespace

void wave(EffectRun& run, const EffectParams& params) {
  const int h = run.rect.h;
  // Rows swing up to 50 pixels to either side, so the saved, restored and presented band is wider
  // than the rectangle by that much.
  const int bandX = run.rect.dx - kSwing;
  const int bandW = run.rect.w + 2 * kSwing;
  run.background.save(run.screen, bandX, run.rect.dy, bandW, h);
  StepSchedule schedule(run.clock, run.stepTime(20, params.stepTime));
  // With h = 400, n runs from 533 to 0. Rows settle from the top as n falls, and from n = 0 on no
  // row is displaced, so no closing copy is needed.
  for (int n = h + h / 3; n >= 0; --n) {
    if (run.stopped()) return;
    run.background.restore(run.screen, bandX, run.rect.dy, bandW, h);
    for (int row = 0; row < h; ++row) {
      alphaCopy(run.screen, run.rect.dx + rowOffset(n, row, h), run.rect.dy + row, run.rect.sx, run.rect.sy + row,
                run.rect.w, 1);
    }
    run.screen.presentRect(run.window, bandX, run.rect.dy, bandW, h);
    schedule.wait();
  }
}

}  // namespace vantor::graphics::effects
