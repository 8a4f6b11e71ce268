// The background store of the transition effects: a copy of a screen
// rectangle that the transparent effects draw over and put back.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/primitive_clip.h"
#include "graphics/screen_surface.h"

namespace vantor::graphics {

class TransitionBackground {
 public:
  // Clips the rectangle to the screen and copies its rows into the store,
  // which grows as needed. Nothing is kept when nothing of it is on the screen.
  void save(const ScreenSurface& screen, int x, int y, int w, int h);
  // Copies back the rows of the clipped rectangle that the store holds.
  void restore(ScreenSurface& screen, int x, int y, int w, int h) const;
  const ClipBox& saved() const { return saved_; }
  // Row `row` of the saved rectangle (0 is its top row); row < saved().h.
  const uint8_t* savedRow(int row) const {
    return buffer_.data() + static_cast<size_t>(row) * static_cast<size_t>(saved_.w) * static_cast<size_t>(bytesPerPixel_);
  }

 private:
  std::vector<uint8_t> buffer_;
  ClipBox saved_;
  int bytesPerPixel_ = 0;
};

}  // namespace vantor::graphics
