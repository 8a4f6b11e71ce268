/*
 * Steps and draws sprites directly on the screen surface, from the calling thread and from a
 * worker that start creates on demand. A moving step puts the background back, advances the
 * position, saves what lies under the new place and draws the next frame; the touched rectangle is
 * presented afterwards. Where both locks are needed, lock_ is taken before screenLock, and
 * presenting takes screenLock alone once lock_ is released. With no active sprite the worker waits
 * on resume_ until start or stopThread sets it.
 */
#include "graphics/sprite_facet.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics/primitives.h"

namespace vantor::graphics {
namespace {

// Holds a lock that may not exist yet (before the thread, only the
// interpreter reaches the sprites).
class MaybeGuard {
 public:
  explicit MaybeGuard(platform::Lock* lock) : lock_(lock) {
    if (lock_) lock_->lock();
  }
  ~MaybeGuard() {
    if (lock_) lock_->unlock();
  }
  MaybeGuard(const MaybeGuard&) = delete;
  MaybeGuard& operator=(const MaybeGuard&) = delete;

 private:
  platform::Lock* lock_;
};

// The screen rectangle that covers the sprite's previous and current place.
Rect covering(const Sprite& s) {
  // From x 10 to x 14 with a cell 32 wide, the rectangle runs from 10 to 10 + 4 + 32 = 46.
  const int left = std::min(s.previousX, s.currentX);
  const int top = std::min(s.previousY, s.currentY);
  return {left, top, left + std::abs(s.currentX - s.previousX) + s.cellWidth,
          top + std::abs(s.currentY - s.previousY) + s.cellHeight};
}

// Interpolates from the fixed start, so rounding does not build up: from 10 to 20 in 3 steps gives
// 13, then 16. The product is 64-bit to avoid overflow, and steps must not be zero.
int32_t between(int32_t from, int32_t to, int32_t done, int32_t steps) {
  return static_cast<int32_t>(from + (int64_t{to} - from) * done / steps);
}

}  // namespace

void SpriteFacet::ensureLock(platform::Sync& sync) {
  if (!lock_) lock_ = sync.createLock();
  if (!resume_) resume_ = sync.createEvent(true, false);
}

void SpriteFacet::setPosition(int i, int x, int y) {
  MaybeGuard guard(lock_.get());
  Sprite& s = at(i);
  s.startX = s.currentX = x;
  s.startY = s.currentY = y;
}

void SpriteFacet::setEnd(int i, int x, int y) {
  MaybeGuard guard(lock_.get());
  at(i).endX = x;
  at(i).endY = y;
}

void SpriteFacet::setCellSize(int i, int width, int height) {
  MaybeGuard guard(lock_.get());
  at(i).cellWidth = width;
  at(i).cellHeight = height;
}

void SpriteFacet::setFrames(int i, int count, int periodMs) {
  MaybeGuard guard(lock_.get());
  at(i).frameCount = count;
  at(i).periodMs = periodMs;
}

void SpriteFacet::setSheet(int i, int x, int y) {
  MaybeGuard guard(lock_.get());
  at(i).sheetX = x;
  at(i).sheetY = y;
}

void SpriteFacet::setSaveArea(int i, int x, int y) {
  MaybeGuard guard(lock_.get());
  at(i).saveX = x;
  at(i).saveY = y;
}

void SpriteFacet::setDrawMode(int i, int mode, int key) {
  SpriteDraw draw = SpriteDraw::Opaque;
  if (mode == 1 || mode == 2) {
    // An 8-bit screen has no alpha drawing here, so mode 2 falls back to keyed.
    if (screen_.depth() == 8) draw = SpriteDraw::Keyed;
    else draw = mode == 1 ? SpriteDraw::KeyedDeep : SpriteDraw::Alpha;
  }
  MaybeGuard guard(lock_.get());
  at(i).drawMode = draw;
  at(i).keyColour = key;
}

void SpriteFacet::setLayout(int i, int order, int perRow) {
  MaybeGuard guard(lock_.get());
  at(i).columnMajor = order == 1 ? 1 : 0;
  // A negative count becomes 0, which drawFrame takes as a single row and never divides by.
  at(i).cellsPerRow = std::max(perRow, 0);
}

bool SpriteFacet::active(int i) const {
  MaybeGuard guard(lock_.get());
  return at(i).active;
}

int SpriteFacet::stepsDone(int i) const {
  MaybeGuard guard(lock_.get());
  return at(i).stepsDone;
}

void SpriteFacet::currentPosition(int i, int& x, int& y) const {
  MaybeGuard guard(lock_.get());
  x = at(i).currentX;
  y = at(i).currentY;
}

Sprite SpriteFacet::sprite(int i) const {
  MaybeGuard guard(lock_.get());
  return at(i);
}

int SpriteFacet::highestStarted() const {
  MaybeGuard guard(lock_.get());
  return highestStarted_;
}

void SpriteFacet::drawFrame(const Sprite& s) {
  const int f = s.frameIndex;
  const int c = s.cellsPerRow;
  int64_t sx = s.sheetX;
  int64_t sy = s.sheetY;
  if (c == 0) {
    sx += int64_t{f} * s.cellWidth;
  } else if (s.columnMajor) {
    // In column order cellsPerRow counts the cells down a column: with 4, frame 6 lies in column
    // 1, row 2.
    sx += int64_t{s.cellWidth} * (f / c);
    sy += int64_t{s.cellHeight} * (f % c);
  } else {
    // In row order with 4 cells per row, frame 6 lies in column 2, row 1.
    sx += int64_t{s.cellWidth} * (f % c);
    sy += int64_t{s.cellHeight} * (f / c);
  }
  // A frame far beyond the screen draws nothing; keep it there.
  const int x = static_cast<int>(std::clamp<int64_t>(sx, -65536, 65536));
  const int y = static_cast<int>(std::clamp<int64_t>(sy, -65536, 65536));
  switch (s.drawMode) {
    case SpriteDraw::Opaque:
      copyRect(screen_, s.currentX, s.currentY, x, y, s.cellWidth, s.cellHeight);
      break;
    case SpriteDraw::Keyed:
    case SpriteDraw::KeyedDeep:
      keyedCopy(screen_, s.currentX, s.currentY, x, y, s.cellWidth, s.cellHeight, s.keyColour);
      break;
    case SpriteDraw::Alpha:
      alphaCopy(screen_, s.currentX, s.currentY, x, y, s.cellWidth, s.cellHeight);
      break;
  }
}

void SpriteFacet::saveBackground(const Sprite& s) {
  copyRect(screen_, s.saveX, s.saveY, s.currentX, s.currentY, s.cellWidth, s.cellHeight);
}

// Uses the current position, so it has to run before a step changes that position.
void SpriteFacet::restoreBackground(const Sprite& s) {
  copyRect(screen_, s.currentX, s.currentY, s.saveX, s.saveY, s.cellWidth, s.cellHeight);
}

void SpriteFacet::presentCovering(const Sprite& s, const SpriteRuntime& runtime) {
  const Rect r = covering(s);
  presentArea(r, runtime);
}

void SpriteFacet::presentArea(const Rect& r, const SpriteRuntime& runtime) {
  // Presenting reads the pixels the thread writes.
  MaybeGuard drawing(runtime.screenLock);
  screen_.presentRect(runtime.window, r.left, r.top, r.width(), r.height());
}

bool SpriteFacet::anyActive() const {
  for (int i = 0; i <= highestStarted_; ++i) {
    if (sprites_[static_cast<size_t>(i)].active) return true;
  }
  return false;
}

void SpriteFacet::start(int i, int steps, const SpriteRuntime& runtime) {
  ensureLock(*runtime.sync);
  const int number = spriteNumber(i);
  Sprite shown;
  {
    platform::LockGuard guard(*lock_);
    Sprite& s = at(number);
    {
      MaybeGuard drawing(runtime.screenLock);
      saveBackground(s);
      drawFrame(s);
    }
    s.steps = steps;
    s.frameIndex = 0;
    s.stepsDone = 0;
    s.elapsedMs = 0;
    // Equal previous and current positions shrink the presented rectangle to the cell itself.
    s.previousX = s.currentX;
    s.previousY = s.currentY;
    highestStarted_ = std::max(highestStarted_, number);
    s.active = true;
    if (!thread_) {
      // The lambda copies runtime, so the thread keeps this call's clock, window and screen lock
      // until stopThread, whatever later starts pass. Its first pass blocks on lock_ until this
      // block ends.
      thread_ = runtime.sync->startThread([this, runtime] { run(runtime); });
      if (!thread_) s.active = false;
    } else if (suspended_) {
      // The run loop never clears suspended_ itself, so an active sprite alone would leave it
      // idling.
      suspended_ = false;
      resume_->set();
    }
    // The copy lets the presentation run without holding lock_.
    shown = s;
  }
  presentCovering(shown, runtime);
}

void SpriteFacet::stop(int i, bool restore, const SpriteRuntime& runtime) {
  Sprite shown;
  {
    // The lock may not exist yet, as stop can be called before the first start.
    MaybeGuard guard(lock_.get());
    Sprite& s = at(i);
    s.active = false;
    {
      MaybeGuard drawing(runtime.screenLock);
      if (restore) restoreBackground(s);
      else drawFrame(s);
    }
    s.frameIndex = 0;
    shown = s;
  }
  // Without a present the window would keep showing what was put back.
  presentCovering(shown, runtime);
}

void SpriteFacet::stopThread() {
  if (!thread_) return;
  // The flag is set before the event, so a waiting thread wakes to find it. The join happens
  // without lock_ held, because the thread takes that lock on its way out and would otherwise
  // deadlock.
  stop_ = true;
  resume_->set();
  thread_->join();
  thread_.reset();
  // Cleared again so that a later start can create a new thread.
  stop_ = false;
  platform::LockGuard guard(*lock_);
  suspended_ = false;
  for (Sprite& s : sprites_) s.active = false;
}

void SpriteFacet::step(Sprite& s) {
  // Carries the excess over instead of zeroing it: with a period of 80 ms, the step at 100 ms
  // leaves 20, so the next comes after two more ticks.
  s.elapsedMs -= s.periodMs;
  s.frameIndex += 1;
  if (s.frameIndex >= s.frameCount) s.frameIndex = 0;
  restoreBackground(s);
  bool ended = false;
  // An animation in place skips this part, since its saved background still matches its unchanged
  // position.
  if (s.steps > 0) {
    s.stepsDone += 1;
    // Moving from 0 to 100 in 4 steps visits 25, 50 and 75; the fourth step draws a last frame
    // where the sprite stands and ends the move.
    if (s.stepsDone < s.steps) {
      s.previousX = s.currentX;
      s.previousY = s.currentY;
      s.currentX = between(s.startX, s.endX, s.stepsDone, s.steps);
      s.currentY = between(s.startY, s.endY, s.stepsDone, s.steps);
      saveBackground(s);
    } else {
      ended = true;
    }
  }
  drawFrame(s);
  if (ended) {
    // start draws before it resets frameIndex, so zeroing it here makes the next start show frame
    // 0.
    s.frameIndex = 0;
    s.active = false;
  }
}

void SpriteFacet::run(SpriteRuntime runtime) {
  std::vector<Rect> changed;
  // A sprite adds at most one rectangle per tick, so the list does not grow while the locks are
  // held.
  changed.reserve(kSprites);
  while (!stop_) {
    bool idle = false;
    {
      platform::LockGuard guard(*lock_);
      // Tested and set under one hold of lock_, so a start cannot slip in between and go
      // unnoticed.
      if (!anyActive()) suspended_ = true;
      idle = suspended_;
    }
    if (idle) {
      // Waits with no lock held, so start can take lock_ to wake it; the loop then checks stop_
      // again.
      resume_->wait(platform::kWaitForever);
      continue;
    }
    const uint32_t began = runtime.clock->ticks();
    changed.clear();
    {
      platform::LockGuard guard(*lock_);
      MaybeGuard drawing(runtime.screenLock);
      for (int i = 0; i <= highestStarted_; ++i) {
        Sprite& s = sprites_[static_cast<size_t>(i)];
        if (!s.active) continue;
        s.elapsedMs += kTickMs;
        // A sprite takes at most one step per tick, even when its period is shorter than kTickMs.
        if (s.elapsedMs < s.periodMs) continue;
        step(s);
        changed.push_back(covering(s));
      }
    }
    // Both locks are free by now; presentArea takes the screen lock for one rectangle at a time.
    for (const Rect& r : changed) presentArea(r, runtime);
    // Sleeps only for the rest of the tick: 12 ms of work leaves 38, and 60 ms gives -10, so no
    // sleep. The signed difference also holds when the tick counter wraps.
    const auto wait = static_cast<int32_t>(began + kTickMs - runtime.clock->ticks());
    if (wait > 0) runtime.clock->sleep(static_cast<uint32_t>(wait));
  }
  platform::LockGuard guard(*lock_);
  // The next thread scans only up to the sprites started after this one ended.
  highestStarted_ = -1;
}

}  // namespace vantor::graphics
