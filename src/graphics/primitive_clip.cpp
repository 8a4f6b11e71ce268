/*
 * Cuts rectangles to the screen one axis at a time, first across and then down. A single rectangle
 * just loses what hangs over, while a copy's source and destination are cut together so that their
 * pixels still match. The sums are made in 64 bits, so extreme int arguments cannot overflow, and
 * the caller's struct is written only on success.
 */
#include "graphics/primitive_clip.h"

#include <algorithm>
#include <cstdint>

namespace vantor::graphics {
namespace {

// One axis of the one-rectangle rule.
bool clipSpan(int64_t limit, int64_t& at, int64_t& size) {
  if (at >= limit || at <= -limit || size <= 0) return false;
  if (at < 0) {
    // With limit 640, at -10 and size 100 become 0 and 90.
    size += at;
    at = 0;
  }
  if (at + size > limit) size = limit - at;
  return size > 0;
}

// One axis of the equal-size rule.
bool clipPair(int64_t limit, int64_t& source, int64_t& destination, int64_t& size) {
  if (source >= limit || destination >= limit || source + limit < 1 || destination + limit < 1 || size < 1) {
    return false;
  }
  if (source < 0) {
    // Source -10, destination 20, size 100 become 0, 30 and 90.
    destination -= source;
    size += source;
    source = 0;
  }
  if (destination < 0) {
    source -= destination;
    size += destination;
    destination = 0;
  }
  size = std::min({size, limit - source, limit - destination});
  // A size of 0 passes: limit 640, source -5 and destination 635 give destination 640.
  return size >= 0;
}

}  // namespace

bool clipOneRect(int width, int height, int x, int y, int w, int h, ClipBox& box) {
  int64_t x64 = x, y64 = y, w64 = w, h64 = h;
  if (!clipSpan(width, x64, w64) || !clipSpan(height, y64, h64)) return false;
  box = {static_cast<int>(x64), static_cast<int>(y64), static_cast<int>(w64), static_cast<int>(h64)};
  return true;
}

bool clipEqualSize(int width, int height, CopyClip& copy) {
  int64_t sx = copy.sx, sy = copy.sy, dx = copy.dx, dy = copy.dy, w = copy.w, h = copy.h;
  // Reject on either axis before cutting, as the rule reads.
  if (sy >= height || dy >= height || sy + height < 1 || dy + height < 1 || h < 1) return false;
  if (!clipPair(width, sx, dx, w) || !clipPair(height, sy, dy, h)) return false;
  copy = {static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(w),
          static_cast<int>(h)};
  return true;
}

}  // namespace vantor::graphics
