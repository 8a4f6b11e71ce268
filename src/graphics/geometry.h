// Rectangles and points of the game screen, in surface pixels.
#pragma once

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
};

}  // namespace vantor::graphics
