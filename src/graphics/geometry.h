// Rectangles and points of the game screen, in surface pixels.
#pragma once

#include <algorithm>
#include <cstdint>

namespace vantor::graphics {

struct Point {
  int x = 0;
  int y = 0;
};

// Right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
};

// Game files place pictures anywhere in the 32-bit range. Corners and sizes
// are added in 64 bits and the results kept within ±kFarAway, far outside
// any surface, so that no sum, difference or clip of them overflows an int.
inline constexpr int64_t kFarAway = int64_t{1} << 30;

inline int farClamped(int64_t v) { return static_cast<int>(std::clamp(v, -kFarAway, kFarAway)); }

// The rectangle with corner (x, y) and size w × h (a size below 0 is 0).
inline Rect rectAt(int64_t x, int64_t y, int64_t w, int64_t h) {
  return {farClamped(x), farClamped(y), farClamped(x + std::max<int64_t>(w, 0)),
          farClamped(y + std::max<int64_t>(h, 0))};
}

// What two rectangles share; empty() when nothing.
inline Rect intersection(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.empty()) r.right = r.left, r.bottom = r.top;
  return r;
}

}  // namespace vantor::graphics
