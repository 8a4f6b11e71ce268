/*
 * Turns areas given relative to an effect's rectangles into screen copies and presents, and paces
 * the effects against the clock. Copies pass a null window when nothing is to be presented yet, so
 * a routine can gather many and present once. StepSchedule keeps every step and catches up by not
 * sleeping; LevelSchedule tells the routine how many levels to move on.
 */
#include "graphics/transition_effect.h"

#include "graphics/primitives.h"

namespace vantor::graphics {

void EffectRun::copy(int x, int y, int w, int h, bool present) {
  if (w <= 0 || h <= 0) return;
  copyRect(screen, rect.dx + x, rect.dy + y, rect.sx + x, rect.sy + y, w, h, present ? window : nullptr);
}

void EffectRun::keyedCopy(int x, int y, int w, int h, int key, bool present) {
  if (w <= 0 || h <= 0) return;
  graphics::keyedCopy(screen, rect.dx + x, rect.dy + y, rect.sx + x, rect.sy + y, w, h, key,
                      present ? window : nullptr);
}

void EffectRun::presentDestination() { screen.presentRect(window, rect.dx, rect.dy, rect.w, rect.h); }

void EffectRun::presentArea(int x, int y, int w, int h) {
  if (w > 0 && h > 0) screen.presentRect(window, rect.dx + x, rect.dy + y, w, h);
}

StepSchedule::StepSchedule(platform::Clock& clock, uint32_t stepTime)
    : clock_(clock), stepTime_(stepTime), next_(clock.ticks() + stepTime) {}

void StepSchedule::wait() {
  const uint32_t now = clock_.ticks();
  if (tickBefore(now, next_)) clock_.sleep(next_ - now);
  // The deadline moves by one step from the old deadline, not from now, so delays do not add up.
  next_ += stepTime_;
}

LevelSchedule::LevelSchedule(platform::Clock& clock, uint32_t stepTime)
    : clock_(clock), stepTime_(stepTime ? stepTime : 1), stepStart_(clock.ticks()) {}

int LevelSchedule::advance() {
  const uint32_t elapsed = clock_.ticks() - stepStart_;
  if (elapsed < stepTime_) {
    clock_.sleep(stepTime_ - elapsed);
    stepStart_ += stepTime_;
    return 1;
  }
  const uint32_t levels = elapsed / stepTime_;
  // Only whole steps are used up: 130 ms at 50 ms a level returns 2 and carries 30 ms over.
  stepStart_ += levels * stepTime_;
  return static_cast<int>(levels > 0x10000 ? 0x10000 : levels);
}

}  // namespace vantor::graphics
