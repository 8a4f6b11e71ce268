/*
 * Tells the formats apart and copies header fields from fixed offsets into records. Each reader
 * checks the length first and leaves the record untouched when it fails. Sizes are passed on
 * unchecked and the buffer pointers are not set, so the caller must do both.
 */
#include "archive/picture_format.h"

namespace vantor::archive {

uint8_t byteAt(std::span<const uint8_t> data, uint64_t offset) { return offset < data.size() ? data[offset] : 0; }

uint16_t u16At(std::span<const uint8_t> data, uint64_t offset) {
  // A read across the end mixes real bytes with 0: a last byte 0x34 gives 0x0034.
  return static_cast<uint16_t>(byteAt(data, offset) | byteAt(data, offset + 1) << 8);
}

uint32_t u32At(std::span<const uint8_t> data, uint64_t offset) {
  return static_cast<uint32_t>(u16At(data, offset)) | static_cast<uint32_t>(u16At(data, offset + 2)) << 16;
}

PictureFormat recognisePicture(std::span<const uint8_t> data) {
  if (data.size() >= 2 && data[0] == 'P' && data[1] == 'M') return PictureFormat::Pm;
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') return PictureFormat::Bitmap;
  // Tested last because it is the weakest sign: a PM or BM file may also have 0 at byte 8.
  if (data.size() > 8 && data[8] == 0) return PictureFormat::Planar;
  return PictureFormat::None;
}

int bytesPerPixelOfDepth(int depth) {
  switch (depth) {
    case 8:
      return 1;
    case 16:
      return 2;
    case 24:
      return 3;
    default:
      return 0;
  }
}

bool readPmHeader(std::span<const uint8_t> data, PmRecord& record) {
  if (data.size() < kPmHeaderSize) return false;
  record.depth = data[6];
  record.byte8 = data[8];
  record.paletteMask = u16At(data, 10);
  record.x = static_cast<int32_t>(u32At(data, 16));
  record.y = static_cast<int32_t>(u32At(data, 20));
  record.width = static_cast<int32_t>(u32At(data, 24));
  record.height = static_cast<int32_t>(u32At(data, 28));
  record.pixelOffset = u32At(data, 32);
  record.auxOffset = u32At(data, 36);
  record.alphaPresent = record.depth == 16 && record.auxOffset != 0;
  return true;
}

bool readPlanarHeader(std::span<const uint8_t> data, PlanarRecord& record) {
  if (data.size() < kPlanarHeaderSize) return false;
  record.depth = 4;
  record.x = u16At(data, 0) * 8;
  record.y = u16At(data, 2);
  // Edges 2 and 12 give x 16 and width 80; a right edge before the left gives a negative width.
  record.width = u16At(data, 4) * 8 - record.x;
  record.height = u16At(data, 6) - record.y;
  record.byte8 = data[8];
  record.bank = data[9] & 0x0F;
  return true;
}

bool readBitmapHeader(std::span<const uint8_t> data, BitmapRecord& record) {
  // The furthest byte read is at 28, so 30 bytes suffice.
  if (data.size() < kBitmapFileHeaderSize + 16) return false;
  record.pixelOffset = u32At(data, 10);
  uint64_t table = uint64_t{kBitmapFileHeaderSize} + u32At(data, 14);
  // The sum is clamped because wrapping round would yield a small offset pointing back into the
  // file's start.
  record.colourTableOffset = table > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(table);
  record.x = 0;
  record.y = 0;
  record.width = static_cast<int32_t>(u32At(data, 18));
  record.height = static_cast<int32_t>(u32At(data, 22));
  record.bitCount = data[28];
  return true;
}

}  // namespace vantor::archive
