// The three picture formats: PM pictures (8-bit indexed, or 16-bit RGB
// 5-6-5 with an optional alpha plane), planar 16-colour pictures and
// uncompressed Windows bitmaps. Their header layouts, the recognition rule,
// and the records a decode leaves for the drawing code.
#pragma once

#include <cstdint>
#include <span>

namespace vantor::archive {

// Format codes of the loader and the drawing code.
enum class PictureFormat : uint8_t { None = 0, Pm = 1, Planar = 2, Bitmap = 3 };

inline constexpr uint32_t kPmHeaderSize = 40;
inline constexpr uint32_t kPlanarHeaderSize = 58;
inline constexpr uint32_t kBitmapFileHeaderSize = 14;
inline constexpr uint32_t kBitmapInfoHeaderSize = 40;
inline constexpr int kPaletteEntries = 256;
inline constexpr int kPaletteBytes = kPaletteEntries * 4;  // blue, green, red, 0

// Largest picture a decoder makes buffers for; larger headers fail the
// decode as an allocation would.
inline constexpr int32_t kMaxPictureSide = 8192;
inline constexpr int64_t kMaxPicturePixels = int64_t{4096} * 4096;

// What `readPictureHeader` reports: PM header depth, 4 for planar, the bit
// count for a bitmap.
struct PictureInfo {
  int32_t depth = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// PM header (40 bytes, little-endian): "PM", depth at 6, byte 8, palette
// mask at 10, x, y, width, height at 16..28 (signed 32-bit), pixel data
// offset at 32 and the auxiliary offset at 36 (depth 8: palette of 256
// red, green, blue triples; depth 16: alpha plane; 0 = none).
struct PmRecord {
  uint8_t depth = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint8_t byte8 = 0;
  uint16_t paletteMask = 0;
  uint32_t pixelOffset = 0;
  uint32_t auxOffset = 0;
  bool alphaPresent = false;
  const uint8_t* pixels = nullptr;
  const uint8_t* alpha = nullptr;  // set only when the alpha plane was decoded
  const uint8_t* palette = nullptr;
};

// Planar header (58 bytes): left and right edges in units of 8 pixels,
// top and bottom (exclusive), byte 8 (always 0), the bank at 9, then 16
// colours of blue, red, green 4-bit intensities.
struct PlanarRecord {
  uint8_t depth = 4;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint8_t byte8 = 0;
  uint8_t bank = 0;
  const uint8_t* pixels = nullptr;
  const uint8_t* palette = nullptr;
};

// Windows bitmap: the file header and the info header as published.
struct BitmapRecord {
  uint8_t bitCount = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;  // rows decoded; a top-down file's height is made positive
  uint32_t colourTableOffset = 0;
  uint32_t pixelOffset = 0;
  const uint8_t* pixels = nullptr;
  const uint8_t* palette = nullptr;
};

// Recognition by the first bytes: "PM", then "BM", then byte 8 == 0.
PictureFormat recognisePicture(std::span<const uint8_t> data);

// Header readers: false when the data is too short for the header.
bool readPmHeader(std::span<const uint8_t> data, PmRecord& record);
bool readPlanarHeader(std::span<const uint8_t> data, PlanarRecord& record);
bool readBitmapHeader(std::span<const uint8_t> data, BitmapRecord& record);

// Bytes per pixel of a PM depth (8: 1, 16: 2, 24: 3) or a bitmap bit
// count; 0 for anything else.
int bytesPerPixelOfDepth(int depth);

// Little-endian field access that never reads outside the data (0 past it).
uint8_t byteAt(std::span<const uint8_t> data, uint64_t offset);
uint16_t u16At(std::span<const uint8_t> data, uint64_t offset);
uint32_t u32At(std::span<const uint8_t> data, uint64_t offset);

}  // namespace vantor::archive
