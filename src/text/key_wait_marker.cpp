/*
 * Draws the marker straight into the screen's pixels after saving the block beneath it, and writes
 * that block back on removal. show() records the position, pixel size and context, and hide()
 * restores only where these still fit. A second show() before hide() does nothing, which keeps the
 * marker itself out of the saved pixels.
 */
#include "text/key_wait_marker.h"

#include <cstring>

#include "graphics/graphics_context.h"

namespace vantor::text {

void KeyWaitMarker::show(graphics::GraphicsContext& context, int x, int y, uint8_t colour) {
  graphics::ScreenSurface& screen = context.screen();
  if (!screen.created() || shown()) return;
  // The test on y leaves room for the two extra rows: y = 2 starts saving at row 0.
  if (x < 0 || y <= 1 || x + kSide >= screen.width() || y + kSide >= screen.height()) return;
  const int depth = screen.depth();
  if (depth != 8 && depth != 16 && depth != 24) return;
  bytesPerPixel_ = screen.bytesPerPixel();
  // Rows are packed without gaps: 48 bytes each at 3 bytes per pixel, so 18 rows fill the 864
  // bytes of saved_ exactly.
  const size_t rowBytes = static_cast<size_t>(kSide * bytesPerPixel_);
  for (int r = 0; r < kSavedRows; ++r) {
    std::memcpy(saved_.data() + static_cast<size_t>(r) * rowBytes, screen.pixelAddress(x, y - 2 + r), rowBytes);
  }
  x_ = x;
  y_ = y;
  colour_ = colour;
  shownOn_ = &context;
  const uint32_t value = screen.palette().getColour(colour);  // 0x00BBGGRR
  for (int i = 0; i < kSide; ++i) {
    for (int j = 0; j < kSide; ++j) {
      // Bit 15 is column 0, so a row of 0xE000 sets columns 0 to 2.
      if (((kPattern[static_cast<size_t>(i)] >> (15 - j)) & 1) == 0) continue;
      uint8_t* pixel = screen.pixelAddress(x + j, y + i);
      if (depth == 8) {
        pixel[0] = colour;
      } else if (depth == 24) {
        // Blue lies first in memory, while the palette value has it in the high place.
        pixel[0] = static_cast<uint8_t>(value >> 16);
        pixel[1] = static_cast<uint8_t>(value >> 8);
        pixel[2] = static_cast<uint8_t>(value);
      }
    }
  }
  context.presentRect(x, y, kSide, kSide);
}

void KeyWaitMarker::hide(graphics::GraphicsContext& context) {
  if (!shown()) return;
  graphics::ScreenSurface& screen = context.screen();
  // A screen made since the marker was drawn has nothing of it to restore.
  if (shownOn_ == &context && screen.created() && screen.bytesPerPixel() == bytesPerPixel_ &&
      x_ + kSide < screen.width() && y_ + kSide < screen.height()) {
    const size_t rowBytes = static_cast<size_t>(kSide * bytesPerPixel_);
    for (int r = 0; r < kSavedRows; ++r) {
      std::memcpy(screen.pixelAddress(x_, y_ - 2 + r), saved_.data() + static_cast<size_t>(r) * rowBytes, rowBytes);
    }
    context.presentRect(x_, y_, kSide, kSide);
  }
  // Done even when nothing was restored; otherwise shown() would stay true and block the marker on
  // the next screen.
  x_ = -1;
  y_ = -1;
  shownOn_ = nullptr;
}

}  // namespace vantor::text
