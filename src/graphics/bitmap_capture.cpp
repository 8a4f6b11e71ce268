/*
 * Builds a bitmap file in memory from part of a surface, then writes it out in one call.
 * encodeBitmap clamps the rectangle, emits the headers and, for 8-bit surfaces, the colour table,
 * then appends the rows from the lowest up. An empty result means there is nothing to save, and
 * writeBitmap relies on that.
 */
#include "graphics/bitmap_capture.h"

#include <algorithm>

namespace vantor::graphics {
namespace {

// Low byte first, as the bitmap format wants, whatever the byte order of the machine.
void put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// A 5-6-5 pixel as blue, green, red, each channel widened by repeating its
// top bits.
void putWidened(std::vector<uint8_t>& out, uint16_t pixel) {
  const uint32_t red = (pixel >> 11) & 0x1F;
  const uint32_t green = (pixel >> 5) & 0x3F;
  const uint32_t blue = pixel & 0x1F;
  // Filling the low bits from the top ones maps full intensity to full: 31 becomes 248 | 7 = 255,
  // where a plain shift would stop at 248.
  out.push_back(static_cast<uint8_t>((blue << 3) | (blue >> 2)));
  out.push_back(static_cast<uint8_t>((green << 2) | (green >> 4)));
  out.push_back(static_cast<uint8_t>((red << 3) | (red >> 2)));
}

}  // namespace

std::vector<uint8_t> encodeBitmap(const Surface& surface, Rect rect) {
  if (!surface.created()) return {};
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, surface.width());
  rect.bottom = std::min(rect.bottom, surface.height());
  const int depth = surface.depth();
  if (rect.empty() || (depth != 8 && depth != 16 && depth != 24)) return {};
  const uint32_t width = static_cast<uint32_t>(rect.width());
  const uint32_t height = static_cast<uint32_t>(rect.height());
  const uint32_t outBytes = depth == 8 ? 1 : 3;
  // Rounds up to a multiple of 4: five 24-bit pixels take 15 bytes, and (15 + 3) & ~3 gives 16.
  const uint32_t rowSize = (outBytes * width + 3) & ~3u;
  const uint32_t imageSize = rowSize * height;
  const uint32_t offset = kBitmapHeaderSize + (depth == 8 ? kBitmapColourTableSize : 0);

  std::vector<uint8_t> out;
  out.reserve(offset + imageSize);
  out.push_back('B');
  out.push_back('M');
  put32(out, offset + imageSize);
  put16(out, 0);
  put16(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, width);
  put32(out, height);  // positive: rows bottom-up
  put16(out, 1);
  put16(out, depth == 8 ? 8 : 24);
  put32(out, 0);  // no compression
  put32(out, imageSize);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  if (depth == 8) {
    // The palette has to yield 256 colours here, because the pixel offset written above already
    // counts 1024 bytes for them.
    for (uint32_t colour : surface.palette().liveColours()) put32(out, colour & 0x00FFFFFF);
  }
  for (int y = rect.bottom - 1; y >= rect.top; --y) {
    const size_t rowStart = out.size();
    const uint8_t* from = surface.pixelAddress(rect.left, y);
    if (depth == 16) {
      for (uint32_t x = 0; x < width; ++x) {
        putWidened(out, static_cast<uint16_t>(from[2 * x] | (from[2 * x + 1] << 8)));
      }
    } else {
      out.insert(out.end(), from, from + static_cast<size_t>(width) * outBytes);
    }
    // Fills the row with zeros up to rowSize, so the next one starts on a 4-byte boundary.
    out.resize(rowStart + rowSize, 0);
  }
  return out;
}

bool writeBitmap(const Surface& surface, platform::Files& files, const std::string& path, Rect rect) {
  // Encoding comes before the open, so a surface or rectangle that yields nothing leaves a file
  // already at the path untouched.
  const std::vector<uint8_t> bytes = encodeBitmap(surface, rect);
  if (bytes.empty()) return false;
  std::unique_ptr<platform::File> file = files.open(path, platform::OpenMode::Write);
  if (file == nullptr) return false;
  return file->write(bytes.data(), bytes.size()) == bytes.size() && file->flush();
}

}  // namespace vantor::graphics
