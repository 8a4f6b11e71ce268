// The flood fill: the 4-connected region of the seed's value, filled span
// by span with the screen's fill work stack.
#include <cstring>
#include <new>

#include "graphics/primitive_pixels.h"
#include "graphics/primitives.h"

namespace vantor::graphics {
namespace {

constexpr size_t kStackChunk = 128;

template <int kBytes>
class SpanFiller {
 public:
  SpanFiller(ScreenSurface& screen, const uint8_t* target, const uint8_t* fill)
      : screen_(screen), stack_(screen.fillWorkStack()), target_(target), fill_(fill) {}

  void run(int x, int y) {
    // Made anew at every fill; it grows by a chunk at a time.
    stack_.clear();
    stack_.shrink_to_fit();
    if (!push(x, y)) return;
    while (!stack_.empty()) {
      Point seed = stack_.back();
      stack_.pop_back();
      if (!isTarget(seed.x, seed.y)) continue;  // filled since it was pushed
      int left = seed.x, right = seed.x;
      while (left > 0 && isTarget(left - 1, seed.y)) --left;
      while (right < screen_.width() - 1 && isTarget(right + 1, seed.y)) ++right;
      uint8_t* at = screen_.pixelAddress(left, seed.y);
      for (int i = left; i <= right; ++i, at += kBytes) std::memcpy(at, fill_, kBytes);
      if ((seed.y > 0 && !seedRuns(left, right, seed.y - 1)) ||
          (seed.y < screen_.height() - 1 && !seedRuns(left, right, seed.y + 1))) {
        return;  // out of memory: the fill ends here
      }
    }
  }

 private:
  bool isTarget(int x, int y) const { return std::memcmp(screen_.pixelAddress(x, y), target_, kBytes) == 0; }

  // One seed at the first target pixel of each run of target pixels of row
  // y within [left, right].
  bool seedRuns(int left, int right, int y) {
    bool inRun = false;
    const uint8_t* at = screen_.pixelAddress(left, y);
    for (int x = left; x <= right; ++x, at += kBytes) {
      bool target = std::memcmp(at, target_, kBytes) == 0;
      if (target && !inRun && !push(x, y)) return false;
      inRun = target;
    }
    return true;
  }

  bool push(int x, int y) {
    try {
      if (stack_.size() == stack_.capacity()) stack_.reserve(stack_.capacity() + kStackChunk);
      stack_.push_back({x, y});
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  ScreenSurface& screen_;
  std::vector<Point>& stack_;
  const uint8_t* target_;
  const uint8_t* fill_;
};

}  // namespace

void floodFill(ScreenSurface& screen, int x, int y, int colour, host::WindowHandle* window) {
  if (!pixels::drawable(screen) || !pixels::onScreen(screen, x, y)) return;
  pixels::ScreenColour fill = pixels::screenColour(screen, colour);
  uint8_t target[3] = {};
  int bytes = screen.bytesPerPixel();
  std::memcpy(target, screen.pixelAddress(x, y), static_cast<size_t>(bytes));
  if (pixels::equal(target, fill.bytes, bytes)) return;
  switch (bytes) {
    case 1: SpanFiller<1>(screen, target, fill.bytes).run(x, y); break;
    case 2: SpanFiller<2>(screen, target, fill.bytes).run(x, y); break;
    default: SpanFiller<3>(screen, target, fill.bytes).run(x, y); break;
  }
  if (window != nullptr) screen.present(window);
}

}  // namespace vantor::graphics
