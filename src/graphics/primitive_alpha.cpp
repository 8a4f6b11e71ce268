// The alpha plane: blending copies through it, thresholds, moves between
// it and the pixels, and reading one value.
#include <cstring>

#include "graphics/primitive_clip.h"
#include "graphics/primitive_pixels.h"
#include "graphics/primitives.h"

namespace vantor::graphics {
namespace {

// s over d by a: T[a][s] + T[255 - a][d].
inline uint8_t blend(const uint8_t* over, const uint8_t* under, uint8_t s, uint8_t d) {
  // The cast keeps the low 8 bits, so the two table values must not add up to more than 255.
  // Callers pass rows whose weights complete each other: for a = 64, over is row 64 and under is
  // row 191.
  return static_cast<uint8_t>(over[s] + under[d]);
}

// The alpha is read at the source position, not at the destination, and the destination's own
// alpha stays as it was. The clip must already have put both rectangles on the screen, since
// nothing is checked here.
void blendRows16(ScreenSurface& screen, const CopyClip& c) {
  const BlendTable& table = screen.blendTable();
  for (int j = 0; j < c.h; ++j) {
    const uint8_t* alpha = screen.alphaAt(c.sx, c.sy + j);
    const uint8_t* from = screen.pixelAddress(c.sx, c.sy + j);
    uint8_t* to = screen.pixelAddress(c.dx, c.dy + j);
    for (int i = 0; i < c.w; ++i, from += 2, to += 2) {
      uint8_t a = alpha[i];
      if (a == 0) continue;
      uint16_t s = pixels::load16(from);
      // Full alpha stores the 16-bit pixel as it is, without widening and packing its channels.
      if (a == 255) {
        pixels::store16(to, s);
        continue;
      }
      uint16_t d = pixels::load16(to);
      const uint8_t* over = table.row(a);
      const uint8_t* under = table.row(255 - a);
      pixels::store16(to, pixels::pack565(blend(over, under, pixels::widenRed(s), pixels::widenRed(d)),
                                          blend(over, under, pixels::widenGreen(s), pixels::widenGreen(d)),
                                          blend(over, under, pixels::widenBlue(s), pixels::widenBlue(d))));
    }
  }
}

// Same rule as blendRows16, but the channels are whole bytes and index the table directly. All
// three are treated alike, so their order in the pixel does not matter.
void blendRows24(ScreenSurface& screen, const CopyClip& c) {
  const BlendTable& table = screen.blendTable();
  for (int j = 0; j < c.h; ++j) {
    const uint8_t* alpha = screen.alphaAt(c.sx, c.sy + j);
    const uint8_t* from = screen.pixelAddress(c.sx, c.sy + j);
    uint8_t* to = screen.pixelAddress(c.dx, c.dy + j);
    for (int i = 0; i < c.w; ++i, from += 3, to += 3) {
      uint8_t a = alpha[i];
      if (a == 0) continue;
      if (a == 255) {
        // Source and destination can be the same pixel, which memcpy does not allow.
        std::memmove(to, from, 3);
        continue;
      }
      const uint8_t* over = table.row(a);
      const uint8_t* under = table.row(255 - a);
      uint8_t s0 = from[0], s1 = from[1], s2 = from[2];
      to[0] = blend(over, under, s0, to[0]);
      to[1] = blend(over, under, s1, to[1]);
      to[2] = blend(over, under, s2, to[2]);
    }
  }
}

// The channel of a 24-bit pixel that 'CX' 4 and 5 name by m.
int channelOffset(int m) { return m == 3 ? 0 : m == 2 ? 1 : 2; }

}  // namespace

void alphaCopy(ScreenSurface& screen, int dx, int dy, int sx, int sy, int w, int h, host::WindowHandle* window) {
  if (!pixels::drawable(screen)) return;
  // CopyClip lists the source corner first, while the parameters start with the destination.
  CopyClip c{sx, sy, dx, dy, w, h};
  if (!clipEqualSize(screen.width(), screen.height(), c)) return;
  if (screen.hasAlphaPlane() && screen.blendTable().present()) {
    if (screen.depth() == 16) blendRows16(screen, c);
    if (screen.depth() == 24) blendRows24(screen, c);
  }
  // The clipped destination is presented even when nothing was blended, as without an alpha plane
  // or at a depth other than 16 and 24.
  if (window != nullptr) screen.presentRect(window, c.dx, c.dy, c.w, c.h);
}

void alphaThreshold(ScreenSurface& screen, int x, int y, int w, int h, int threshold, int value,
                    AlphaThresholdMode mode) {
  if (!screen.hasAlphaPlane()) return;
  ClipBox box;
  if (!clipOneRect(screen.width(), screen.height(), x, y, w, h, box)) return;
  // Only the low 8 bits of the value are kept, so 256 writes 0. The threshold stays an int: AtMost
  // with 255 or more changes the whole box, and with a negative number none of it.
  auto newValue = static_cast<uint8_t>(value);
  for (int j = 0; j < box.h; ++j) {
    uint8_t* a = screen.alphaAt(box.x, box.y + j);
    for (int i = 0; i < box.w; ++i) {
      // Both comparisons include the threshold itself: AtMost 100 changes 100 and keeps 101.
      bool pass = mode == AlphaThresholdMode::AtMost ? a[i] <= threshold : a[i] >= threshold;
      if (pass) a[i] = newValue;
    }
  }
}

void moveAlpha(ScreenSurface& screen, AlphaMove move, int sx, int sy, int w, int h, int dx, int dy, int m) {
  if (!screen.hasAlphaPlane()) return;
  bool sixteen = move == AlphaMove::PlaneToPixels16 || move == AlphaMove::PixelsToPlane16;
  // The depth must match the move, because the loops below step 2 or 3 bytes per pixel.
  if (screen.depth() != (sixteen ? 16 : 24)) return;
  CopyClip c{sx, sy, dx, dy, w, h};
  if (!clipEqualSize(screen.width(), screen.height(), c)) return;
  const int channel = channelOffset(m);
  for (int j = 0; j < c.h; ++j) {
    switch (move) {
      case AlphaMove::PlaneToPixels16: {
        const uint8_t* from = screen.alphaAt(c.sx, c.sy + j);
        uint8_t* to = screen.pixelAddress(c.dx, c.dy + j);
        // The whole 16-bit pixel is replaced and its other byte becomes 0: alpha 0x80 is stored as
        // 0x8000 for m 2 and as 0x0080 otherwise.
        const int shift = m == 2 ? 8 : 0;
        for (int i = 0; i < c.w; ++i, to += 2) pixels::store16(to, static_cast<uint16_t>(from[i] << shift));
        break;
      }
      case AlphaMove::PixelsToPlane16: {
        const uint8_t* from = screen.pixelAddress(c.sx, c.sy + j) + (m == 2 ? 1 : 0);
        uint8_t* to = screen.alphaAt(c.dx, c.dy + j);
        for (int i = 0; i < c.w; ++i, from += 2) to[i] = *from;
        break;
      }
      case AlphaMove::PlaneToChannel24: {
        const uint8_t* from = screen.alphaAt(c.sx, c.sy + j);
        // Only the chosen byte of each pixel changes: byte 0 for m 3, byte 1 for m 2, byte 2 for
        // any other m. The other two keep their values.
        uint8_t* to = screen.pixelAddress(c.dx, c.dy + j) + channel;
        for (int i = 0; i < c.w; ++i, to += 3) *to = from[i];
        break;
      }
      case AlphaMove::ChannelToPlane24: {
        const uint8_t* from = screen.pixelAddress(c.sx, c.sy + j) + channel;
        uint8_t* to = screen.alphaAt(c.dx, c.dy + j);
        for (int i = 0; i < c.w; ++i, from += 3) to[i] = *from;
        break;
      }
    }
  }
}

// No value means no plane or a point off the screen, which callers can tell apart from a stored
// alpha of 0.
std::optional<uint8_t> alphaValueAt(ScreenSurface& screen, int x, int y) {
  if (!screen.hasAlphaPlane() || !pixels::onScreen(screen, x, y)) return std::nullopt;
  return *screen.alphaAt(x, y);
}

}  // namespace vantor::graphics
