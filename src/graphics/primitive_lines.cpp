// Lines and box outlines. 8- and 16-bit screens step in 8.8 fixed point
// along the longer axis; 24-bit screens draw as a 1-pixel solid pen of the
// system does (a segment leaves out its last point, which the line then
// sets).
#include <algorithm>
#include <cstdlib>

#include "graphics/primitive_pixels.h"
#include "graphics/primitives.h"

namespace vantor::graphics {
namespace {

class LineWriter {
 public:
  LineWriter(ScreenSurface& screen, int colour) : screen_(screen), colour_(pixels::screenColour(screen, colour)) {}
  // Off-screen pixels are left out.
  void set(int64_t x, int64_t y) {
    if (x >= 0 && y >= 0 && x < screen_.width() && y < screen_.height()) {
      pixels::put(screen_.pixelAddress(static_cast<int>(x), static_cast<int>(y)), colour_);
    }
  }
  int width() const { return screen_.width(); }
  int height() const { return screen_.height(); }

 private:
  ScreenSurface& screen_;
  pixels::ScreenColour colour_;
};

// The fixed-point walk: along `major` from a to b (a ≤ b) while major <
// min(b + 1, limit) and the minor position (>> 8) stays below minorLimit.
// Rows or columns above or left of the screen are stepped over.
template <typename Set>
void fixedPointWalk(int64_t a, int64_t b, int64_t minorStart, int64_t step, int64_t limit, int64_t minorLimit,
                    Set set) {
  int64_t minor = minorStart * 256;
  int64_t major = a;
  if (major < 0) {
    // The minor position only grows or only shrinks: if the walk would have
    // stopped in the skipped part, it stops at row 0 as well.
    if (step <= 0 && (minor >> 8) >= minorLimit) return;
    minor += (0 - major) * step;
    major = 0;
  }
  int64_t end = std::min(b + 1, limit);
  for (; major < end && (minor >> 8) < minorLimit; ++major, minor += step) set(major, minor >> 8);
}

void fixedPointLine(LineWriter& out, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  if (x1 == x2 && y1 == y2) {
    out.set(x1, y1);
    return;
  }
  if (std::llabs(x2 - x1) < std::llabs(y2 - y1)) {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    int64_t step = (x2 - x1) * 256 / (y2 - y1);
    fixedPointWalk(y1, y2, x1, step, out.height(), out.width(), [&](int64_t y, int64_t x) { out.set(x, y); });
  } else {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    int64_t step = (y2 - y1) * 256 / (x2 - x1);
    fixedPointWalk(x1, x2, y1, step, out.width(), out.height(), [&](int64_t x, int64_t y) { out.set(x, y); });
  }
}

// A pen segment from (x1, y1) towards (x2, y2) without its last point:
// along the longer axis, the shorter one rounded to the nearest pixel
// (halves away from the start). Only the part that can reach the screen
// is walked.
void penSegment(LineWriter& out, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  int64_t ddx = x2 - x1, ddy = y2 - y1;
  bool xMajor = std::llabs(ddx) >= std::llabs(ddy);
  int64_t n = xMajor ? std::llabs(ddx) : std::llabs(ddy);
  if (n == 0) return;
  int64_t majorStart = xMajor ? x1 : y1;
  int64_t majorSign = (xMajor ? ddx : ddy) < 0 ? -1 : 1;
  int64_t minorStart = xMajor ? y1 : x1;
  int64_t minorDelta = xMajor ? ddy : ddx;
  int64_t minorSign = minorDelta < 0 ? -1 : 1;
  int64_t minorSpan = std::llabs(minorDelta);
  int64_t limit = xMajor ? out.width() : out.height();
  // t such that majorStart + majorSign * t lies in [0, limit).
  int64_t first = 0, last = n - 1;
  if (majorSign > 0) {
    first = std::max<int64_t>(first, -majorStart);
    last = std::min<int64_t>(last, limit - 1 - majorStart);
  } else {
    first = std::max<int64_t>(first, majorStart - (limit - 1));
    last = std::min<int64_t>(last, majorStart);
  }
  for (int64_t t = first; t <= last; ++t) {
    int64_t major = majorStart + majorSign * t;
    int64_t minor = minorStart + minorSign * ((2 * t * minorSpan + n) / (2 * n));
    if (xMajor) {
      out.set(major, minor);
    } else {
      out.set(minor, major);
    }
  }
}

void presentBounds(ScreenSurface& screen, host::WindowHandle* window, int x1, int y1, int x2, int y2) {
  if (window == nullptr) return;
  int64_t w = std::llabs(int64_t{x2} - x1) + 1, h = std::llabs(int64_t{y2} - y1) + 1;
  screen.presentRect(window, std::min(x1, x2), std::min(y1, y2), static_cast<int>(std::min<int64_t>(w, 0x7FFFFFFF)),
                     static_cast<int>(std::min<int64_t>(h, 0x7FFFFFFF)));
}

}  // namespace

void drawLine(ScreenSurface& screen, int x1, int y1, int x2, int y2, int colour, host::WindowHandle* window) {
  if (!pixels::drawable(screen)) return;
  LineWriter out(screen, colour);
  if (screen.depth() == 24) {
    penSegment(out, x1, y1, x2, y2);
    out.set(x2, y2);
  } else {
    fixedPointLine(out, x1, y1, x2, y2);
  }
  presentBounds(screen, window, x1, y1, x2, y2);
}

void drawBox(ScreenSurface& screen, int x1, int y1, int x2, int y2, int colour, host::WindowHandle* window) {
  if (!pixels::drawable(screen)) return;
  LineWriter out(screen, colour);
  const int64_t corners[5][2] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
  for (int k = 0; k < 4; ++k) {
    const int64_t* from = corners[k];
    const int64_t* to = corners[k + 1];
    if (screen.depth() == 24) {
      penSegment(out, from[0], from[1], to[0], to[1]);
    } else {
      fixedPointLine(out, from[0], from[1], to[0], to[1]);
    }
  }
  presentBounds(screen, window, x1, y1, x2, y2);
}

}  // namespace vantor::graphics
