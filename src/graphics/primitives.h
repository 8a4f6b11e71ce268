// Drawing primitives on the game screen: rectangle copies (plain, keyed,
// through the alpha plane, stretched), boxes, lines, the flood fill, the
// checkerboard, the tint, the palette-index remap and the alpha-plane
// operations.
//
// Coordinates are screen pixels; every colour is a palette index (low byte
// taken), written as the index on 8-bit screens, as the 5-6-5 of its
// palette colour on 16-bit screens and as its blue, green, red bytes on
// 24-bit screens. Every primitive clips to the screen and never writes
// outside it, whatever the arguments.
//
// `window` is where the changed rectangle is presented when the primitive
// is done; null draws without presenting. The screen is not locked: the
// caller keeps other drawing threads away meanwhile.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/screen_surface.h"

namespace vantor::host {
class WindowHandle;
}

namespace vantor::graphics {

// stretchCopy flags.
inline constexpr int kStretchUpsideDown = 0x01;
inline constexpr int kStretchMirror = 0x02;

enum class AlphaThresholdMode : uint8_t {
  AtMost,   // values ≤ threshold become the value
  AtLeast,  // values ≥ threshold become the value
};

// The moves between the alpha plane and the pixels ('CX' 2 to 5); each
// works only on a screen of the depth it names.
enum class AlphaMove : uint8_t {
  PlaneToPixels16 = 2,   // pixel = value << 8 when m = 2, else value
  PixelsToPlane16 = 3,   // value = the pixel's high byte when m = 2, else its low byte
  PlaneToChannel24 = 4,  // into blue when m = 3, green when m = 2, red otherwise
  ChannelToPlane24 = 5,  // from blue when m = 3, green when m = 2, red otherwise
};

// w × h pixels from (sx, sy) to (dx, dy); overlapping rectangles copy as if
// through a scratch copy (rows bottom-up when the source lies above).
void copyRect(ScreenSurface& screen, int dx, int dy, int sx, int sy, int w, int h,
              host::WindowHandle* window = nullptr);
// The same, rows top to bottom and pixels left to right, leaving out source
// pixels of colour `key`.
void keyedCopy(ScreenSurface& screen, int dx, int dy, int sx, int sy, int w, int h, int key,
               host::WindowHandle* window = nullptr);
// Blends the source over the destination by the alpha plane's value at the
// source position (0 skips, 255 copies). 16- and 24-bit screens; an 8-bit
// screen is only presented.
void alphaCopy(ScreenSurface& screen, int dx, int dy, int sx, int sy, int w, int h,
               host::WindowHandle* window = nullptr);
// Scales (sx, sy, sw, sh) into (dx, dy, dw, dh) in 8.8 fixed point, upside
// down and mirrored by the flags. False, drawing nothing, when nothing of
// it is visible or a size is 0 or less.
bool stretchCopy(ScreenSurface& screen, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, int flags,
                 host::WindowHandle* window = nullptr);

// The rectangle between two inclusive corners given in any order; returns
// it ordered (right and bottom exclusive), before clipping.
Rect fillBox(ScreenSurface& screen, int x1, int y1, int x2, int y2, int colour, host::WindowHandle* window = nullptr);
// The outline through the corners (x1, y1), (x1, y2), (x2, y2), (x2, y1).
void drawBox(ScreenSurface& screen, int x1, int y1, int x2, int y2, int colour, host::WindowHandle* window = nullptr);
// A 1-pixel line with both ends set.
void drawLine(ScreenSurface& screen, int x1, int y1, int x2, int y2, int colour, host::WindowHandle* window = nullptr);
// Fills the 4-connected region of the seed's value; presents the whole
// visible rectangle. A seed off the screen or already of the fill colour
// does nothing.
void floodFill(ScreenSurface& screen, int x, int y, int colour, host::WindowHandle* window = nullptr);

// Moves each channel towards the colour by amount / 255 (amount's low
// byte). 16- and 24-bit screens; an 8-bit screen is only presented.
void tintRect(ScreenSurface& screen, int x, int y, int w, int h, int colour, int amount,
              host::WindowHandle* window = nullptr);
// Sets the pixels whose cell (i / p + j / q) is even, (i, j) counted from
// the clipped rectangle's top-left. Cells of width or height 0 draw nothing.
void checkerFill(ScreenSurface& screen, int x, int y, int w, int h, int p, int q, int colour,
                 host::WindowHandle* window = nullptr);
// 8-bit screens: indices first to first + count - 1 become target to
// target + count - 1 (all modulo 256).
void remapIndices(ScreenSurface& screen, int x, int y, int w, int h, int target, int first, int count,
                  host::WindowHandle* window = nullptr);

// Alpha values in the rectangle that pass the test become `value`.
// Nothing is presented; nothing happens without an alpha plane.
void alphaThreshold(ScreenSurface& screen, int x, int y, int w, int h, int threshold, int value,
                    AlphaThresholdMode mode);
// Moves w × h values between the alpha plane at (sx, sy) or (dx, dy) and
// the pixels at the other corner, clipped like copyRect. Nothing is
// presented; nothing happens on a screen of another depth or without an
// alpha plane.
void moveAlpha(ScreenSurface& screen, AlphaMove move, int sx, int sy, int w, int h, int dx, int dy, int m);
// The alpha value at (x, y); none off the screen or without an alpha plane.
std::optional<uint8_t> alphaValueAt(ScreenSurface& screen, int x, int y);

}  // namespace vantor::graphics
