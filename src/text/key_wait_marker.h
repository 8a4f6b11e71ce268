// The small picture shown at the bottom right of the message window while
// 'A' waits for a key, with the pixels it covers kept for its removal.
#pragma once

#include <array>
#include <cstdint>

namespace vantor::graphics {
class GraphicsContext;
}

namespace vantor::text {

class KeyWaitMarker {
 public:
  static constexpr int kSide = 16;
  static constexpr int kSavedRows = 18;  // two rows above the cell, then the cell
  // 16 rows of 16 pixels, most significant bit leftmost: small letters
  // over an underline.
  static constexpr std::array<uint16_t, kSide> kPattern = {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
                                                           0xE000, 0x9000, 0x9974, 0xE944, 0x8977, 0x8915,
                                                           0x8775, 0x0000, 0xFFFF, 0x0000};

  // Draws the marker with its cell at (x, y) in palette colour `colour`
  // (as the index on 8-bit screens, as its colour on 24-bit screens;
  // other depths draw nothing) and presents the cell. Nothing happens
  // unless x ≥ 0, y > 1, x + 16 < width, y + 16 < height and no marker is
  // shown.
  void show(graphics::GraphicsContext& context, int x, int y, uint8_t colour);
  // Puts back what the marker covered and presents it.
  void hide(graphics::GraphicsContext& context);

  bool shown() const { return x_ >= 0; }
  int x() const { return x_; }
  int y() const { return y_; }
  uint8_t colour() const { return colour_; }

 private:
  int x_ = -1;
  int y_ = -1;
  uint8_t colour_ = 255;
  int bytesPerPixel_ = 1;
  const graphics::GraphicsContext* shownOn_ = nullptr;
  std::array<uint8_t, kSavedRows * kSide * 3> saved_{};
};

}  // namespace vantor::text
