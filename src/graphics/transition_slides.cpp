// Slides and interlaced rows and columns, opaque and keyed.
#include "graphics/primitives.h"
#include "graphics/transition_player.h"

namespace vantor::graphics::effects {
namespace {

constexpr int kSlideRows = 24;

// Slides of the first or last m rows, 24 more each step, then the whole.
// Keyed slides put the saved background back under every step.
void slide(EffectRun& run, const EffectParams& params, bool fromTop, bool keyed) {
  const int w = run.rect.w;
  const int h = run.rect.h;
  if (keyed) run.background.save(run.screen, run.rect.dx, run.rect.dy, w, h);
  StepSchedule schedule(run.clock, run.stepTime(20, params.stepTime));
  for (int m = 0; h - m > 0; m += kSlideRows) {
    if (run.stopped()) return;
    // Source rows [from, from + m) land on destination rows [to, to + m).
    const int from = fromTop ? h - m : 0;
    const int to = fromTop ? 0 : h - m;
    if (keyed) {
      run.background.restore(run.screen, run.rect.dx, run.rect.dy + to, w, m);
      keyedCopy(run.screen, run.rect.dx, run.rect.dy + to, run.rect.sx, run.rect.sy + from, w, m, params.key,
                run.window);
    } else if (m > 0) {
      copyRect(run.screen, run.rect.dx, run.rect.dy + to, run.rect.sx, run.rect.sy + from, w, m, run.window);
    }
    schedule.wait();
  }
  if (run.stopped()) return;
  if (keyed) {
    run.background.restore(run.screen, run.rect.dx, run.rect.dy, w, h);
    run.keyedCopy(0, 0, w, h, params.key);
  } else {
    run.fullCopy();
  }
}

// Lines from both ends at once: line i from the start, line r from the end.
void interlace(EffectRun& run, const EffectParams& params, bool rows, bool keyed) {
  const int length = rows ? run.rect.h : run.rect.w;
  const int across = rows ? run.rect.w : run.rect.h;
  auto line = [&](int at) {
    const int x = rows ? 0 : at;
    const int y = rows ? at : 0;
    const int w = rows ? across : 1;
    const int h = rows ? 1 : across;
    if (keyed) run.keyedCopy(x, y, w, h, params.key);
    else run.copy(x, y, w, h);
  };
  StepSchedule schedule(run.clock, run.stepTime(3, params.stepTime));
  int r = length - (length & 1) - 1;
  for (int i = 0; i < length; i += 2, r -= 2) {
    if (run.stopped()) return;
    line(i);
    if (i < length - 1 && r >= 0) line(r);
    schedule.wait();
  }
}

}  // namespace

void slideFromTop(EffectRun& run, const EffectParams& params) { slide(run, params, true, false); }
void slideFromBottom(EffectRun& run, const EffectParams& params) { slide(run, params, false, false); }
void keyedSlideFromTop(EffectRun& run, const EffectParams& params) { slide(run, params, true, true); }
void keyedSlideFromBottom(EffectRun& run, const EffectParams& params) { slide(run, params, false, true); }
void interlacedRows(EffectRun& run, const EffectParams& params) { interlace(run, params, true, false); }
void interlacedColumns(EffectRun& run, const EffectParams& params) { interlace(run, params, false, false); }
void keyedInterlacedRows(EffectRun& run, const EffectParams& params) { interlace(run, params, true, true); }
void keyedInterlacedColumns(EffectRun& run, const EffectParams& params) { interlace(run, params, false, true); }

}  // namespace vantor::graphics::effects
