// Screen transitions: a source rectangle of the screen copied onto a
// destination rectangle in animated steps ('CE' opaque effects 1 to 32,
// 'CD' transparent effects 1 to 5) in a thread of their own, and the
// immediate blends 2000, 2001 ('CE') and 1000, 1001 ('CD').
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "graphics/screen_surface.h"
#include "graphics/transition_background.h"
#include "graphics/transition_effect.h"
#include "platform/clock.h"
#include "platform/sync.h"

namespace vantor::host {
class WindowHandle;
}

namespace vantor::graphics {

enum class EffectTable : uint8_t { Opaque, Transparent };  // 'CE', 'CD'

enum class EffectStart : uint8_t {
  Nothing = 0,   // busy, an unknown number, or no thread could be had
  Done = 1,      // an immediate effect ran
  Started = 2,   // the effect thread runs
};

using EffectRoutine = void (*)(EffectRun& run, const EffectParams& params);

class TransitionPlayer {
 public:
  static constexpr int kOpaqueEffects = 32;
  static constexpr int kTransparentEffects = 5;

  explicit TransitionPlayer(ScreenSurface& screen) : screen_(screen) {}
  ~TransitionPlayer() { stopEffect(); }
  TransitionPlayer(const TransitionPlayer&) = delete;
  TransitionPlayer& operator=(const TransitionPlayer&) = delete;

  // Main thread. The effect thread sleeps only through `clock`.
  EffectStart startEffect(platform::Sync& sync, platform::Clock& clock, host::WindowHandle* window, EffectTable table,
                          int number, const EffectParams& params);
  // True when no effect runs (a finished thread is joined). Never waits.
  bool effectFinished();
  // Asks the running effect to end where it is and waits for it.
  void stopEffect();

  TransitionBackground& background() { return background_; }

  // The routine of a threaded effect; null outside the table.
  static EffectRoutine routine(EffectTable table, int number);

 private:
  ScreenSurface& screen_;
  std::unique_ptr<platform::Thread> effectThread_;
  std::atomic<bool> stopRequest_{false};
  TransitionBackground background_;
  EffectParams params_;
};

// The routine families, one file each.
namespace effects {
void slideFromTop(EffectRun& run, const EffectParams& params);       // 'CE' 1
void slideFromBottom(EffectRun& run, const EffectParams& params);    // 'CE' 2
void interlacedRows(EffectRun& run, const EffectParams& params);     // 'CE' 3
void interlacedColumns(EffectRun& run, const EffectParams& params);  // 'CE' 4
void keyedSlideFromTop(EffectRun& run, const EffectParams& params);       // 'CD' 1
void keyedSlideFromBottom(EffectRun& run, const EffectParams& params);    // 'CD' 2
void keyedInterlacedRows(EffectRun& run, const EffectParams& params);     // 'CD' 3
void keyedInterlacedColumns(EffectRun& run, const EffectParams& params);  // 'CD' 4
void wave(EffectRun& run, const EffectParams& params);                    // 'CD' 5

void blocks16(EffectRun& run, const EffectParams& params);       // 5
void grid(EffectRun& run, const EffectParams& params);           // 6
void blocks4(EffectRun& run, const EffectParams& params);        // 9
void staggeredRows(EffectRun& run, const EffectParams& params);  // 11
void blocks2Half(EffectRun& run, const EffectParams& params);    // 22
void blocks2(EffectRun& run, const EffectParams& params);        // 23
void mosaic(EffectRun& run, const EffectParams& params);         // 24

void boxIn(EffectRun& run, const EffectParams& params);           // 7
void boxOut(EffectRun& run, const EffectParams& params);          // 8
void wipeRight(EffectRun& run, const EffectParams& params);       // 12
void wipeLeft(EffectRun& run, const EffectParams& params);        // 13
void wipeDown(EffectRun& run, const EffectParams& params);        // 14
void wipeUp(EffectRun& run, const EffectParams& params);          // 15
void verticalBlinds(EffectRun& run, const EffectParams& params);  // 16
void horizontalBlinds(EffectRun& run, const EffectParams& params);  // 17
void openVertical(EffectRun& run, const EffectParams& params);    // 18
void closeVertical(EffectRun& run, const EffectParams& params);   // 19
void openHorizontal(EffectRun& run, const EffectParams& params);  // 20
void closeHorizontal(EffectRun& run, const EffectParams& params);  // 21

void zoom(EffectRun& run, const EffectParams& params);          // 10
void circleOpen(EffectRun& run, const EffectParams& params);    // 25
void circleClose(EffectRun& run, const EffectParams& params);   // 26

void fadeInBlack16(EffectRun& run, const EffectParams& params);   // 27
void fadeInWhite16(EffectRun& run, const EffectParams& params);   // 28
void fadeOutBlack16(EffectRun& run, const EffectParams& params);  // 29
void fadeOutWhite16(EffectRun& run, const EffectParams& params);  // 30
void crossFade16(EffectRun& run, const EffectParams& params);     // 31
void mosaicCrossFade16(EffectRun& run, const EffectParams& params);  // 32

void scaleBrightness(EffectRun& run, const EffectParams& params);  // 'CE' 2000
void blendOver(EffectRun& run, const EffectParams& params);        // 'CE' 2001
void xorKeyed(EffectRun& run, const EffectParams& params);         // 'CD' 1000
void highNibbleKeyed(EffectRun& run, const EffectParams& params);  // 'CD' 1001
}  // namespace effects

}  // namespace vantor::graphics
