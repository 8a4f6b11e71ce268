/*
 * Keeps the pixels of one screen rectangle packed row after row with no gap between rows, and
 * copies back whatever part of it a later rectangle shares. A save has to come first: it records
 * the box and the pixel size by which restore finds a row in the buffer, and restore does nothing
 * if the screen's pixel size has changed since.
 */
#include "graphics/transition_background.h"

#include <algorithm>
#include <cstring>

namespace vantor::graphics {

void TransitionBackground::save(const ScreenSurface& screen, int x, int y, int w, int h) {
  ClipBox box;
  if (!screen.created() || !clipOneRect(screen.width(), screen.height(), x, y, w, h, box)) {
    saved_ = {};
    return;
  }
  bytesPerPixel_ = screen.bytesPerPixel();
  const size_t rowBytes = static_cast<size_t>(box.w) * static_cast<size_t>(bytesPerPixel_);
  const size_t needed = rowBytes * static_cast<size_t>(box.h);
  // The buffer grows but does not shrink here, so its size says nothing about the picture held;
  // saved_ does.
  if (buffer_.size() < needed) buffer_.resize(needed);
  for (int row = 0; row < box.h; ++row) {
    std::memcpy(buffer_.data() + static_cast<size_t>(row) * rowBytes, screen.pixelAddress(box.x, box.y + row), rowBytes);
  }
  saved_ = box;
}

void TransitionBackground::restore(ScreenSurface& screen, int x, int y, int w, int h) const {
  ClipBox box;
  if (saved_.w <= 0 || !screen.created() || screen.bytesPerPixel() != bytesPerPixel_ ||
      !clipOneRect(screen.width(), screen.height(), x, y, w, h, box)) {
    return;
  }
  // Only what lies inside the saved rectangle can come back.
  const int left = std::max(box.x, saved_.x);
  const int right = std::min(box.x + box.w, saved_.x + saved_.w);
  const int top = std::max(box.y, saved_.y);
  const int bottom = std::min(box.y + box.h, saved_.y + saved_.h);
  if (left >= right || top >= bottom) return;
  const size_t rowBytes = static_cast<size_t>(right - left) * static_cast<size_t>(bytesPerPixel_);
  for (int row = top; row < bottom; ++row) {
    // Rows in the store are saved_.w pixels apart, however narrow the part asked for. With saved_
    // at (10, 20), 100 wide, 2 bytes a pixel, left 15 and row 22 give (2 × 100 + 5) × 2 = 410.
    const size_t from = (static_cast<size_t>(row - saved_.y) * static_cast<size_t>(saved_.w) +
                         static_cast<size_t>(left - saved_.x)) * static_cast<size_t>(bytesPerPixel_);
    std::memcpy(screen.pixelAddress(left, row), buffer_.data() + from, rowBytes);
  }
}

}  // namespace vantor::graphics
