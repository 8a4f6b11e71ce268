// The screen areas of the 'E' commands: 100 numbered rectangles, each with
// a colour, that can be filled with the box fill and presented.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/geometry.h"
#include "graphics/graphics_context.h"
#include "graphics/primitives.h"

namespace vantor::graphics {

// Inclusive corners, in any order.
struct Area {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = -1;
  int32_t y2 = -1;
  uint8_t colour = 0;
  bool defined = false;  // set by 'ES'; undefined areas are empty
};

class AreaTable {
 public:
  static constexpr int kAreas = 100;

  // Area n := (x, y) to (x + w - 1, y + h - 1) with colour c. Numbers of
  // 100 or more are ignored.
  void set(int n, uint8_t colour, int32_t x, int32_t y, int32_t w, int32_t h);
  // n = 0: the whole visible rectangle with colour 0; otherwise area n with
  // its colour; then the filled rectangle is presented. Numbers of 100 or
  // more, and a missing screen, do nothing.
  void fill(int n, GraphicsContext* graphics) const;
  const Area& area(int n) const { return areas_[static_cast<size_t>(n)]; }

 private:
  std::array<Area, kAreas> areas_{};
};

}  // namespace vantor::graphics
