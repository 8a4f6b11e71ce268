// PictureDrawer: decoded pictures onto the game screen. It converts the
// picture's pixels to the screen's depth, skips a key colour or blends
// through the alpha plane, scales 16-bit colours by a brightness, and
// copies the picture's colours into the screen palette. It never presents.
//
// Pictures are clipped at every edge of the screen: a picture placed at a
// negative x or y shows its part that lies on the screen.
#pragma once

#include <cstdint>

#include "archive/picture_format.h"
#include "graphics/screen_surface.h"

namespace vantor::graphics {

// A decoded picture placed on the screen: the fields of the decoder's
// record of its format, flattened.
struct PictureRecord {
  archive::PictureFormat format = archive::PictureFormat::None;
  int depth = 0;  // PM depth, 4 for planar, the bitmap's bit count
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t paletteMask = 0;  // PM
  uint8_t bank = 0;          // planar
  const uint8_t* pixels = nullptr;
  const uint8_t* alpha = nullptr;    // PM 16-bit, when its alpha was decoded
  const uint8_t* palette = nullptr;  // 256 × (blue, green, red, 0)
};

inline constexpr int kOpaque = -1;
inline constexpr int kAlphaBlend = 256;

class PictureDrawer {
 public:
  // Draws with the routine for the picture's kind, the screen's depth and
  // the transparency (-1 opaque, 0..255 a key, 256 alpha), then applies
  // the palette when asked. False for a combination no routine draws.
  bool blitPicture(ScreenSurface& screen, const PictureRecord& picture, bool applyPalette, int transparency,
                   uint8_t brightness) const;
  // The picture's colours into the screen palette (through setRGB).
  void applyPicturePalette(ScreenSurface& screen, const PictureRecord& picture) const;
  // The picture's alpha plane into the screen's at the picture's place.
  void copyPictureAlpha(ScreenSurface& screen, const PictureRecord& picture) const;

  // Planar pictures then use this bank instead of their own.
  void setBankOverride(uint8_t bank) {
    bankOverride_ = true;
    bank_ = bank & 0x0F;
  }
  bool bankOverride() const { return bankOverride_; }
  uint8_t overrideBank() const { return bank_; }
  uint8_t planarBank(const PictureRecord& picture) const { return bankOverride_ ? bank_ : picture.bank; }

 private:
  bool bankOverride_ = false;
  uint8_t bank_ = 0;
};

// The part of a picture that lies on a screen of width × height.
struct PictureClip {
  bool offScreen = false;  // x or y at or past the right or bottom edge
  int sourceX = 0;
  int sourceY = 0;
  int screenX = 0;
  int screenY = 0;
  int columns = 0;
  int rows = 0;
};
PictureClip clipPicture(const PictureRecord& picture, int screenWidth, int screenHeight);

}  // namespace vantor::graphics
