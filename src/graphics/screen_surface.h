// The game screen: a Surface with its alpha plane (16- and 24-bit screens
// only), the flood fill's work stack and the blend table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/blend_table.h"
#include "graphics/geometry.h"
#include "graphics/surface.h"

namespace vantor::graphics {

class ScreenSurface : public Surface {
 public:
  ScreenSurface() = default;

  // One byte a pixel, 0 transparent to 255 opaque, row step width (not
  // pitch). Content undefined until drawn. False when it cannot be had.
  bool allocateAlphaPlane();
  bool hasAlphaPlane() const { return !alphaPlane_.empty(); }
  uint8_t* alphaPlane() { return alphaPlane_.empty() ? nullptr : alphaPlane_.data(); }
  uint8_t* alphaAt(int x, int y) {
    return alphaPlane_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x);
  }

  // Pixel positions the flood fill keeps while it works; empty at start.
  std::vector<Point>& fillWorkStack() { return fillWorkStack_; }

  const BlendTable& blendTable() const { return blendTable_; }

 private:
  std::vector<uint8_t> alphaPlane_;
  std::vector<Point> fillWorkStack_;
  BlendTable blendTable_;
};

}  // namespace vantor::graphics
