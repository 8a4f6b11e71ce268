/*
 * Replaces a frame by a rectangle of itself, checking the bounds and copying into a second buffer
 * before the frame is touched.
 */
#include "host/frame_cut.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace vantor::host {

void cutToRect(std::vector<uint32_t>& pixels, platform::Size& size, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > size.width || y + height > size.height) return;
  // The row copies below index by `size`, so a buffer shorter than that must be refused.
  if (pixels.size() < static_cast<size_t>(size.width) * static_cast<size_t>(size.height)) return;
  if (x == 0 && y == 0 && width == size.width && height == size.height) return;
  std::vector<uint32_t> cut;
  try {
    cut.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    return;
  }
  for (int row = 0; row < height; ++row) {
    const uint32_t* from = pixels.data() + static_cast<size_t>(y + row) * static_cast<size_t>(size.width) + x;
    std::copy(from, from + width, cut.begin() + static_cast<ptrdiff_t>(row) * width);
  }
  // Pixels and size change together, and only after the copy is complete.
  pixels = std::move(cut);
  size = {width, height};
}

}  // namespace vantor::host
