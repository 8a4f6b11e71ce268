// The stretched copy: clipping of both rectangles, then an 8.8 fixed-point
// walk with accumulators in the order that reads an overlapping source
// before overwriting it.
#include <algorithm>
#include <cstring>

#include "graphics/primitive_pixels.h"
#include "graphics/primitives.h"

namespace vantor::graphics {
namespace {

struct Stretch {
  int64_t sx, sy, sw, sh, dx, dy, dw, dh;
};

// Clips one axis: source at s of size ss, destination at d of size ds.
void clipAxis(int64_t limit, int64_t& s, int64_t& ss, int64_t& d, int64_t& ds) {
  if (s < 0) {
    int64_t k = -s * ds / ss;
    d += k;
    ds -= k;
    ss += s;
    s = 0;
  }
  if (d < 0 && ds > 0) {
    int64_t k = d * ss / ds;
    s -= k;
    ss += k;
    ds += d;
    d = 0;
  }
  if (s + ss > limit && ss > 0) {
    int64_t old = ss;
    ss = limit - s;
    ds = ss * ds / old;
  }
  if (d + ds > limit && ds > 0) {
    int64_t old = ds;
    ds = limit - d;
    ss = ss * ds / old;
  }
}

// The source start of a flipped axis: the rows cut from the destination's
// start are cut from the source's end instead.
int64_t flippedStart(int64_t s, int64_t d, int64_t ds, int64_t d0, int64_t ds0, int64_t ss0) {
  return s - (d - d0) * ss0 / ds0 + (ds0 - ds - (d - d0)) * ss0 / ds0;
}

template <int kBytes>
void walk(ScreenSurface& screen, const Stretch& r, int flags) {
  const int w = static_cast<int>(r.dw), h = static_cast<int>(r.dh);
  const int64_t stepX = r.sw * 256 / r.dw, stepY = r.sh * 256 / r.dh;
  const bool mirror = (flags & kStretchMirror) != 0, upsideDown = (flags & kStretchUpsideDown) != 0;
  const bool fromRight = r.sx < r.dx, fromBottom = r.sy < r.dy;
  // Destination index of the first pixel walked and the step through them.
  const int iFirst = fromRight ? w - 1 : 0, iStep = fromRight ? -1 : 1;
  const int jFirst = fromBottom ? h - 1 : 0, jStep = fromBottom ? -1 : 1;
  // The source walks backwards when exactly one of walk order and flip reverses it.
  const bool columnsBackwards = fromRight != mirror, rowsBackwards = fromBottom != upsideDown;
  const int64_t columnStart = columnsBackwards ? (w - 1) * stepX : 0, columnStep = columnsBackwards ? -stepX : stepX;
  int64_t rowAccumulator = rowsBackwards ? (h - 1) * stepY : 0;
  const int64_t rowStep = rowsBackwards ? -stepY : stepY;
  const int sx = static_cast<int>(r.sx), sy = static_cast<int>(r.sy);
  const int dx = static_cast<int>(r.dx), dy = static_cast<int>(r.dy);
  for (int n = 0, j = jFirst; n < h; ++n, j += jStep, rowAccumulator += rowStep) {
    int64_t sourceRow = n == 0 && rowsBackwards ? r.sh - 1 : rowAccumulator >> 8;
    const uint8_t* from = screen.pixelAddress(sx, sy + static_cast<int>(sourceRow));
    uint8_t* to = screen.pixelAddress(dx + iFirst, dy + j);
    int64_t column = columnStart;
    for (int m = 0; m < w; ++m, to += iStep * kBytes, column += columnStep) {
      std::memmove(to, from + (column >> 8) * kBytes, kBytes);
    }
  }
}

}  // namespace

bool stretchCopy(ScreenSurface& screen, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, int flags,
                 host::WindowHandle* window) {
  if (!pixels::drawable(screen)) return false;
  const int64_t W = screen.width(), H = screen.height();
  if (sx >= W || dx >= W || sx <= -W || dx <= -W || sy >= H || dy >= H || sy <= -H || dy <= -H || dw <= 0 ||
      dh <= 0 || sw <= 0 || sh <= 0) {
    return false;
  }
  Stretch r{sx, sy, sw, sh, dx, dy, dw, dh};
  clipAxis(W, r.sx, r.sw, r.dx, r.dw);
  clipAxis(H, r.sy, r.sh, r.dy, r.dh);
  // Cut to nothing: nothing of it is visible.
  if (r.sw <= 0 || r.sh <= 0 || r.dw <= 0 || r.dh <= 0) return false;
  if ((flags & kStretchUpsideDown) != 0) r.sy = flippedStart(r.sy, r.dy, r.dh, dy, dh, sh);
  if ((flags & kStretchMirror) != 0) r.sx = flippedStart(r.sx, r.dx, r.dw, dx, dw, sw);
  // A source clipped at one side and flipped would be read beyond the
  // screen: keep it on the screen.
  r.sx = std::clamp<int64_t>(r.sx, 0, W - r.sw);
  r.sy = std::clamp<int64_t>(r.sy, 0, H - r.sh);
  switch (screen.bytesPerPixel()) {
    case 1: walk<1>(screen, r, flags); break;
    case 2: walk<2>(screen, r, flags); break;
    default: walk<3>(screen, r, flags); break;
  }
  if (window != nullptr) {
    screen.presentRect(window, static_cast<int>(r.dx), static_cast<int>(r.dy), static_cast<int>(r.dw),
                       static_cast<int>(r.dh));
  }
  return true;
}

}  // namespace vantor::graphics
