// What a transition effect routine works with: the screen, the window it
// presents to, the clock, the stop flag, its clipped rectangles, and the
// three kinds of pacing the effects use.
#pragma once

#include <atomic>
#include <cstdint>

#include "graphics/primitive_clip.h"
#include "graphics/screen_surface.h"
#include "graphics/transition_background.h"
#include "platform/clock.h"

namespace vantor::host {
class WindowHandle;
}

namespace vantor::graphics {

// The arguments of 'CE' and 'CD'.
struct EffectParams {
  int sx = 0;
  int sy = 0;
  int w = 0;
  int h = 0;
  int dx = 0;
  int dy = 0;
  uint16_t stepTime = 0;  // 0 picks the effect's default
  uint8_t key = 0;        // 'CD': the transparent colour
  int level = 0;          // 2000, 2001: the blend level
};

struct EffectRun {
  ScreenSurface& screen;
  host::WindowHandle* window;
  platform::Clock& clock;
  const std::atomic<bool>& stop;
  TransitionBackground& background;
  // Source and destination cut to the screen (two-rectangle clipping).
  CopyClip rect;

  bool stopped() const { return stop.load(std::memory_order_relaxed); }
  uint32_t ticks() const { return clock.ticks(); }
  // The step time asked for, or the effect's default.
  uint32_t stepTime(uint32_t fallback, uint16_t asked) const { return asked ? asked : fallback; }

  // Rectangles relative to the destination's top-left, copied from the
  // same place in the source; `present` presents what was copied.
  void copy(int x, int y, int w, int h, bool present = true);
  void keyedCopy(int x, int y, int w, int h, int key, bool present = true);
  void presentDestination();
  void presentArea(int x, int y, int w, int h);
  void fullCopy() { copy(0, 0, rect.w, rect.h); }
};

// Scheduled steps: call `wait` after each step.
class StepSchedule {
 public:
  StepSchedule(platform::Clock& clock, uint32_t stepTime);
  void wait();

 private:
  platform::Clock& clock_;
  uint32_t stepTime_;
  uint32_t next_;
};

// Elapsed-driven: the milliseconds since the start; `idle` lets the clock
// move between two looks.
class ElapsedClock {
 public:
  explicit ElapsedClock(platform::Clock& clock) : clock_(clock), start_(clock.ticks()) {}
  uint32_t elapsed() const { return clock_.ticks() - start_; }
  void idle() { clock_.sleep(1); }

 private:
  platform::Clock& clock_;
  uint32_t start_;
};

// Level-skipping: `advance` after each level returns how many levels to
// move on (1 when on time, more when late).
class LevelSchedule {
 public:
  LevelSchedule(platform::Clock& clock, uint32_t stepTime);
  int advance();

 private:
  platform::Clock& clock_;
  uint32_t stepTime_;
  uint32_t stepStart_;
};

// Tick a is before tick b on the wrapping 32-bit clock.
inline bool tickBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

}  // namespace vantor::graphics
