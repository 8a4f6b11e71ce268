// Writers of the three picture formats, beside their decoder. The PM and
// planar writers use the run codes (fills, pair repeats, copies from the
// rows above or the previous column) so that files stay small; what they
// write decodes back to the same pixels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantor::archive {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

using Palette256 = std::array<Rgb, 256>;

// PM 8-bit: `indices` holds width × height bytes; with a palette it is
// stored (all 256 entries) after the pixels.
struct Pm8Picture {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t paletteMask = 0;
  std::vector<uint8_t> indices;
  std::optional<Palette256> palette;
};

// PM 16-bit: 5-6-5 pixels; an alpha plane of width × height bytes when
// not empty.
struct Pm16Picture {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;
  std::vector<uint8_t> alpha;
};

// Planar 16-colour: position and width in units of 8 pixels; `values` holds
// width × height 4-bit colour numbers, row by row; colours as 4-bit
// intensities.
struct PlanarPicture {
  uint16_t xUnits = 0;
  uint16_t y = 0;
  uint16_t widthUnits = 0;
  uint16_t height = 0;
  uint8_t bank = 0;
  std::array<Rgb, 16> colours{};  // each channel 0..15
  std::vector<uint8_t> values;
};

// Uncompressed bitmap of 8 bits (indices and a 256-entry colour table) or
// 24 bits (`pixels` as red, green, blue triples), rows top to bottom.
struct BitmapPicture {
  int32_t width = 0;
  int32_t height = 0;
  int bitCount = 24;
  std::vector<uint8_t> pixels;
  Palette256 palette{};
};

// The coded pictures; empty when the sizes of the fields do not match.
std::vector<uint8_t> writePm8(const Pm8Picture& picture);
std::vector<uint8_t> writePm16(const Pm16Picture& picture);
std::vector<uint8_t> writePlanar(const PlanarPicture& picture);
std::vector<uint8_t> writeBitmap(const BitmapPicture& picture);

// The run coders on their own.
std::vector<uint8_t> encodeRun8(std::span<const uint8_t> bytes, size_t width);
std::vector<uint8_t> encodeRun16(std::span<const uint16_t> pixels, size_t width);
// `planes` in the decoded planar layout (columns × 4 × height bytes).
std::vector<uint8_t> encodePlanes(std::span<const uint8_t> planes, size_t columns, size_t height);

}  // namespace vantor::archive
