// 256 animated sprites that a thread of their own steps every 50 ms of
// engine time, each optionally moving along a straight line. Frames come
// from a sheet on the screen; the background under a sprite is kept in a
// save area of the screen and put back before every step.
//
// The interpreter sets the sprites' fields and starts and stops them; the
// sprite thread reads and steps them. Every field is reached only under the
// facet's own lock, and the thread draws on the screen only under the
// screen's drawing lock (when one is given), so the two never race.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "graphics/screen_surface.h"
#include "platform/clock.h"
#include "platform/sync.h"

namespace vantor::host {
class WindowHandle;
}

namespace vantor::graphics {

enum class SpriteDraw : uint8_t {
  Opaque = 0,
  Keyed = 1,      // 8-bit screens
  KeyedDeep = 2,  // 16- and 24-bit screens
  Alpha = 3,
};

struct Sprite {
  int32_t periodMs = 0;  // time per frame
  int64_t elapsedMs = 0;
  int32_t frameIndex = 0;
  int32_t frameCount = 0;
  int32_t sheetX = 0;  // frame 0
  int32_t sheetY = 0;
  int32_t cellsPerRow = 0;  // 0: every frame in one row
  int32_t columnMajor = 0;
  int32_t saveX = 0;  // where the background under the sprite is kept
  int32_t saveY = 0;
  SpriteDraw drawMode = SpriteDraw::Opaque;
  int32_t keyColour = 0;
  int32_t startX = 0;
  int32_t startY = 0;
  int32_t endX = 0;
  int32_t endY = 0;
  int32_t steps = 0;  // 0: animated in place
  int32_t stepsDone = 0;
  int32_t currentX = 0;
  int32_t currentY = 0;
  int32_t previousX = 0;
  int32_t previousY = 0;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  bool active = false;
};

// What the engine gives the sprite thread: time, threads, the window it
// presents to and the lock that keeps screen drawing to one thread.
struct SpriteRuntime {
  platform::Sync* sync = nullptr;
  platform::Clock* clock = nullptr;
  host::WindowHandle* window = nullptr;
  platform::Lock* screenLock = nullptr;  // may be null: nothing else draws
};

class SpriteFacet {
 public:
  static constexpr int kSprites = 256;
  static constexpr uint32_t kTickMs = 50;

  explicit SpriteFacet(ScreenSurface& screen) : screen_(screen) {}
  ~SpriteFacet() { stopThread(); }
  SpriteFacet(const SpriteFacet&) = delete;
  SpriteFacet& operator=(const SpriteFacet&) = delete;

  // A sprite number as the commands take it: outside 0..255 means 255.
  static int spriteNumber(int number) { return number >= 0 && number < kSprites ? number : kSprites - 1; }

  // The settings ('VA' 1 to 8). Main thread; any time, also while the
  // sprite runs.
  void setPosition(int i, int x, int y);  // the start and the current position
  void setEnd(int i, int x, int y);
  void setCellSize(int i, int width, int height);
  void setFrames(int i, int count, int periodMs);
  void setSheet(int i, int x, int y);
  void setSaveArea(int i, int x, int y);
  // Mode 0 (or outside 0..2) opaque, 1 keyed, 2 alpha; keyed is told
  // apart by the screen's depth.
  void setDrawMode(int i, int mode, int key);
  // Order 1 counts frames down the columns; other orders mean 0.
  void setLayout(int i, int order, int perRow);

  // Starts sprite i moving in `steps` steps (0: in place): saves the
  // background, draws the first frame and makes sure the thread runs. A
  // thread that cannot be had leaves the sprite inactive.
  void start(int i, int steps, const SpriteRuntime& runtime);
  // Stops sprite i, restoring the background or leaving the current frame
  // drawn, and presents its rectangle.
  void stop(int i, bool restoreBackground, const SpriteRuntime& runtime);
  // Ends the thread; every sprite becomes inactive.
  void stopThread();

  bool active(int i) const;
  int stepsDone(int i) const;
  void currentPosition(int i, int& x, int& y) const;
  // A copy of the sprite's fields as they are now.
  Sprite sprite(int i) const;
  int highestStarted() const;

 private:
  void run(SpriteRuntime runtime);
  // One step of the sprite; an ended move leaves it inactive. Caller holds
  // both locks.
  void step(Sprite& s);
  void drawFrame(const Sprite& s);
  void saveBackground(const Sprite& s);
  void restoreBackground(const Sprite& s);
  void presentCovering(const Sprite& s, const SpriteRuntime& runtime);
  void presentArea(const Rect& r, const SpriteRuntime& runtime);
  bool anyActive() const;  // caller holds lock_
  Sprite& at(int i) { return sprites_[static_cast<size_t>(spriteNumber(i))]; }
  const Sprite& at(int i) const { return sprites_[static_cast<size_t>(spriteNumber(i))]; }
  // Locks lock_ (made on first use through `sync`).
  void ensureLock(platform::Sync& sync);

  ScreenSurface& screen_;
  // Guards sprites_, highestStarted_ and suspended_ once the thread exists.
  std::unique_ptr<platform::Lock> lock_;
  std::array<Sprite, kSprites> sprites_{};
  int highestStarted_ = -1;
  bool suspended_ = false;
  std::atomic<bool> stop_{false};
  std::unique_ptr<platform::WaitableEvent> resume_;
  std::unique_ptr<platform::Thread> thread_;
};

}  // namespace vantor::graphics
