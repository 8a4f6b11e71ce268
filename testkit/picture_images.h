// Pictures of every format made from RGBA images, and decoded pictures
// turned back into images (the picture tool, tests, the demo pictures).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/picture_format.h"
#include "testkit/picture_png.h"

namespace vantor::testkit {

enum class PictureKind : uint8_t { Pm8, Pm16, Planar, Bitmap8, Bitmap24 };

struct PictureOptions {
  int32_t x = 0;  // planar: a multiple of 8
  int32_t y = 0;
  uint8_t bank = 1;       // planar palette bank
  bool withAlpha = true;  // PM 16-bit: store the image's alpha
};

// The coded picture, or empty with a message in `error`: PM 8-bit keeps up
// to 224 colours in palette entries 16 to 239 (colours are coarsened until
// they fit); planar pictures need a width that is a multiple of 8 and at
// most 16 colours of 4-bit intensities; bitmaps of 8 bits up to 256 colours.
std::vector<uint8_t> encodePicture(const RgbaImage& image, PictureKind kind, const PictureOptions& options,
                                   std::string& error);

// The picture decoded into an image (PM 16-bit alpha kept, else opaque).
bool decodeToImage(std::span<const uint8_t> data, RgbaImage& image, std::string& error);

// Parses "pm8", "pm16", "planar", "bmp8", "bmp24".
bool parsePictureKind(const std::string& name, PictureKind& kind);

}  // namespace vantor::testkit
