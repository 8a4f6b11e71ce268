// Copies, fills, the checkerboard, the tint and the index remap.
#include "graphics/primitives.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/primitive_clip.h"
#include "graphics/primitive_pixels.h"

namespace vantor::graphics {
namespace {

// Passes the rectangle on as given: fillBox and remapIndices hand in the one asked for, the other
// callers the clipped one.
void presentIfAsked(ScreenSurface& screen, host::WindowHandle* window, int x, int y, int w, int h) {
  if (window != nullptr) screen.presentRect(window, x, y, w, h);
}

// Compares pixels in their stored form, so on a 16-bit screen every source pixel with the key's
// 5-6-5 value is left out. The walk has one fixed direction: with the destination one pixel right
// of the source, a row A B C copied two wide becomes A A A, because B is overwritten before it is
// read.
template <int kBytes>
void keyedRows(ScreenSurface& screen, const CopyClip& c, const uint8_t* key) {
  for (int j = 0; j < c.h; ++j) {
    const uint8_t* from = screen.pixelAddress(c.sx, c.sy + j);
    uint8_t* to = screen.pixelAddress(c.dx, c.dy + j);
    for (int i = 0; i < c.w; ++i, from += kBytes, to += kBytes) {
      // Source and destination may be the very same pixel, which memcpy does not allow.
      if (std::memcmp(from, key, kBytes) != 0) std::memmove(to, from, kBytes);
    }
  }
}

// The first row pixel by pixel, the others as copies of it.
template <int kBytes>
void fillRows(ScreenSurface& screen, const ClipBox& box, const uint8_t* value) {
  // Row 0 has to be complete before any later row, since those copy from it.
  const uint8_t* first = screen.pixelAddress(box.x, box.y);
  auto rowBytes = static_cast<size_t>(box.w) * kBytes;
  for (int j = 0; j < box.h; ++j) {
    uint8_t* to = screen.pixelAddress(box.x, box.y + j);
    if constexpr (kBytes == 1) {
      std::memset(to, value[0], rowBytes);
    } else if (j > 0) {
      std::memcpy(to, first, rowBytes);
    } else {
      for (int i = 0; i < box.w; ++i, to += kBytes) std::memcpy(to, value, kBytes);
    }
  }
}

// The corners ordered and the result clipped to the screen: 8- and 16-bit
// screens by the one-rectangle rule, 24-bit ones as a solid rectangle fill
// of the system does (plain intersection with the screen).
bool clipFill(const ScreenSurface& screen, int left, int top, int64_t w, int64_t h, ClipBox& box) {
  if (screen.depth() != 24) {
    // The width and height arrive in 64 bits because corners at both ends of the int range lie
    // further apart than an int can hold. Such a box is refused here, before the casts, while the
    // 24-bit branch intersects it in 64 bits and still fills the visible part.
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    return clipOneRect(screen.width(), screen.height(), left, top, static_cast<int>(w), static_cast<int>(h), box);
  }
  int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
  int64_t x1 = std::min<int64_t>(left + w, screen.width()), y1 = std::min<int64_t>(top + h, screen.height());
  if (x0 >= x1 || y0 >= y1) return false;
  box = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
  return true;
}

// Channel c moved towards t by a: T[255 - a][c] + T[a][t].
inline uint8_t tint(const uint8_t* keep, const uint8_t* take, uint8_t channel, uint8_t target) {
  // The cast does not clamp, so the two rows must add up to no more than 255 for the result to
  // hold.
  return static_cast<uint8_t>(keep[channel] + take[target]);
}

}  // namespace

void copyRect(ScreenSurface& screen, int dx, int dy, int sx, int sy, int w, int h, host::WindowHandle* window) {
  if (!pixels::drawable(screen)) return;
  CopyClip c{sx, sy, dx, dy, w, h};
  if (!clipEqualSize(screen.width(), screen.height(), c)) return;
  auto rowBytes = static_cast<size_t>(c.w) * static_cast<size_t>(screen.bytesPerPixel());
  if (rowBytes > 0) {
    // Moving down, the last row goes first: from row 0 to row 1 with three rows, 2 goes to 3, 1 to
    // 2, then 0 to 1, so no row is overwritten before it is read. Overlap within a row is left to
    // memmove.
    if (c.sy < c.dy) {
      for (int j = c.h - 1; j >= 0; --j) std::memmove(screen.pixelAddress(c.dx, c.dy + j), screen.pixelAddress(c.sx, c.sy + j), rowBytes);
    } else {
      for (int j = 0; j < c.h; ++j) std::memmove(screen.pixelAddress(c.dx, c.dy + j), screen.pixelAddress(c.sx, c.sy + j), rowBytes);
    }
  }
  presentIfAsked(screen, window, c.dx, c.dy, c.w, c.h);
}

void keyedCopy(ScreenSurface& screen, int dx, int dy, int sx, int sy, int w, int h, int key,
               host::WindowHandle* window) {
  if (!pixels::drawable(screen)) return;
  CopyClip c{sx, sy, dx, dy, w, h};
  if (!clipEqualSize(screen.width(), screen.height(), c)) return;
  pixels::ScreenColour keyColour = pixels::screenColour(screen, key);
  switch (screen.bytesPerPixel()) {
    case 1: keyedRows<1>(screen, c, keyColour.bytes); break;
    case 2: keyedRows<2>(screen, c, keyColour.bytes); break;
    default: keyedRows<3>(screen, c, keyColour.bytes); break;
  }
  presentIfAsked(screen, window, c.dx, c.dy, c.w, c.h);
}

// Both corners belong to the box, hence the + 1: corners (10, 4) and (3, 8) give left 3, top 4,
// width 8, height 5 and return {3, 4, 11, 9}. Right and bottom stop at the largest int instead of
// wrapping. The rectangle is returned even when nothing is drawn.
Rect fillBox(ScreenSurface& screen, int x1, int y1, int x2, int y2, int colour, host::WindowHandle* window) {
  int left = std::min(x1, x2), top = std::min(y1, y2);
  int64_t w = int64_t{std::max(x1, x2)} - left + 1, h = int64_t{std::max(y1, y2)} - top + 1;
  Rect ordered{left, top, static_cast<int>(std::min<int64_t>(left + w, 0x7FFFFFFF)),
               static_cast<int>(std::min<int64_t>(top + h, 0x7FFFFFFF))};
  if (!pixels::drawable(screen)) return ordered;
  ClipBox box;
  if (clipFill(screen, left, top, w, h, box)) {
    pixels::ScreenColour value = pixels::screenColour(screen, colour);
    switch (screen.bytesPerPixel()) {
      case 1: fillRows<1>(screen, box, value.bytes); break;
      case 2: fillRows<2>(screen, box, value.bytes); break;
      default: fillRows<3>(screen, box, value.bytes); break;
    }
  }
  presentIfAsked(screen, window, left, top, static_cast<int>(std::min<int64_t>(w, 0x7FFFFFFF)),
                 static_cast<int>(std::min<int64_t>(h, 0x7FFFFFFF)));
  return ordered;
}

void tintRect(ScreenSurface& screen, int x, int y, int w, int h, int colour, int amount, host::WindowHandle* window) {
  if (!pixels::drawable(screen)) return;
  ClipBox box;
  if (!clipOneRect(screen.width(), screen.height(), x, y, w, h, box)) return;
  const BlendTable& table = screen.blendTable();
  // An 8-bit screen, or one without a blend table, keeps its pixels but still reaches the present
  // below.
  if (screen.depth() != 8 && table.present()) {
    auto a = static_cast<uint8_t>(amount);
    const uint8_t* keep = table.row(255 - a);
    const uint8_t* take = table.row(a);
    pixels::ScreenColour target = pixels::screenColour(screen, colour);
    for (int j = 0; j < box.h; ++j) {
      uint8_t* p = screen.pixelAddress(box.x, box.y + j);
      if (screen.depth() == 16) {
        for (int i = 0; i < box.w; ++i, p += 2) {
          // The table rows are indexed by 8-bit levels, so the channels are widened first and
          // packed again afterwards. A 5-bit 31 becomes 255 and 16 becomes 132, which packs back
          // to 16.
          uint16_t v = pixels::load16(p);
          pixels::store16(p, pixels::pack565(tint(keep, take, pixels::widenRed(v), target.red),
                                             tint(keep, take, pixels::widenGreen(v), target.green),
                                             tint(keep, take, pixels::widenBlue(v), target.blue)));
        }
      } else {
        for (int i = 0; i < box.w; ++i, p += 3) {
          p[0] = tint(keep, take, p[0], target.blue);
          p[1] = tint(keep, take, p[1], target.green);
          p[2] = tint(keep, take, p[2], target.red);
        }
      }
    }
  }
  presentIfAsked(screen, window, box.x, box.y, box.w, box.h);
}

void checkerFill(ScreenSurface& screen, int x, int y, int w, int h, int p, int q, int colour,
                 host::WindowHandle* window) {
  // Cell sizes are divisors below, so zero must be turned away before the loops.
  if (!pixels::drawable(screen) || p <= 0 || q <= 0) return;
  ClipBox box;
  if (!clipOneRect(screen.width(), screen.height(), x, y, w, h, box)) return;
  pixels::ScreenColour value = pixels::screenColour(screen, colour);
  int bytes = value.bytesPerPixel;
  for (int j = 0; j < box.h; ++j) {
    uint8_t* to = screen.pixelAddress(box.x, box.y + j);
    int rowCell = j / q;
    for (int i = 0; i < box.w; ++i, to += bytes) {
      // With p = 2 and q = 1, row 0 sets columns 0, 1, 4, 5 and row 1 sets 2, 3, 6, 7. Pixels of
      // odd cells keep what they had.
      if (((i / p + rowCell) & 1) == 0) pixels::put(to, value);
    }
  }
  presentIfAsked(screen, window, box.x, box.y, box.w, box.h);
}

void remapIndices(ScreenSurface& screen, int x, int y, int w, int h, int target, int first, int count,
                  host::WindowHandle* window) {
  if (screen.depth() != 8) return;
  ClipBox box;
  if (clipOneRect(screen.width(), screen.height(), x, y, w, h, box)) {
    int low = first & 0xFF;
    int high = (first + count - 1) & 0xFF;
    // Starts from each pixel's old index and replaces it once, so a target range overlapping the
    // source range does not remap twice. With first 16, count 4 and target 254, indices 16 to 19
    // become 254, 255, 0 and 1; those outside low to high map to themselves.
    std::array<uint8_t, 256> map{};
    for (int v = 0; v < 256; ++v) {
      map[static_cast<size_t>(v)] = static_cast<uint8_t>(low <= v && v <= high ? (target + v - low) & 0xFF : v);
    }
    for (int j = 0; j < box.h; ++j) {
      uint8_t* p = screen.pixelAddress(box.x, box.y + j);
      for (int i = 0; i < box.w; ++i) p[i] = map[p[i]];
    }
  }
  // Reached even when clipping left nothing to remap; only a screen of another depth returns
  // without presenting.
  presentIfAsked(screen, window, x, y, w, h);
}

}  // namespace vantor::graphics
