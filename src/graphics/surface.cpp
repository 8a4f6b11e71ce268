#include "graphics/surface.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "host/window_handle.h"
#include "platform/window.h"

namespace vantor::graphics {
namespace {

constexpr uint32_t widen16(uint16_t value) {
  uint32_t red = value >> 11;
  uint32_t green = (value >> 5) & 0x3F;
  uint32_t blue = value & 0x1F;
  red = red << 3 | red >> 2;
  green = green << 2 | green >> 4;
  blue = blue << 3 | blue >> 2;
  return red << 16 | green << 8 | blue;
}

// One row of w pixels from (x, y) as XRGB; 1- and 8-bit pixels through
// `table`, a copy of the live palette.
void convertRow(const Surface& surface, const PaletteState::Table& table, int x, int y, int w, uint32_t* out) {
  const uint8_t* row = surface.row(y);
  switch (surface.depth()) {
    case 1: {
      for (int i = 0; i < w; ++i) {
        int px = x + i;
        out[i] = table[(row[px >> 3] >> (7 - (px & 7))) & 1];
      }
      break;
    }
    case 8: {
      const uint8_t* in = row + x;
      for (int i = 0; i < w; ++i) out[i] = table[in[i]];
      break;
    }
    case 16: {
      const uint8_t* in = row + static_cast<ptrdiff_t>(x) * 2;
      for (int i = 0; i < w; ++i) out[i] = widen16(static_cast<uint16_t>(in[2 * i] | in[2 * i + 1] << 8));
      break;
    }
    default: {
      const uint8_t* in = row + static_cast<ptrdiff_t>(x) * 3;
      for (int i = 0; i < w; ++i) {
        out[i] = static_cast<uint32_t>(in[3 * i + 2]) << 16 | static_cast<uint32_t>(in[3 * i + 1]) << 8 | in[3 * i];
      }
      break;
    }
  }
}

// Fills out[1..w) with out[0], doubling the copied part each time.
void repeatFirst(uint32_t* out, int w) {
  for (int done = 1; done < w;) {
    const int n = std::min(done, w - done);
    std::memcpy(out + done, out, static_cast<size_t>(n) * sizeof(uint32_t));
    done += n;
  }
}

// The brush's row at client row y as 8 XRGB values (set bit white).
void brushRow(const PatternBrush& brush, int clientY, uint32_t (&colours)[8]) {
  uint8_t bits = brush.rows[static_cast<size_t>(clientY & 7)];
  for (int i = 0; i < 8; ++i) colours[i] = (bits >> (7 - i)) & 1 ? 0xFFFFFFu : 0u;
}

}  // namespace

bool Surface::create(host::WindowHandle* window, int width, int height, int depth, bool allowAll, DepthRule rule) {
  if (depth == 16 && rule == DepthRule::Promote16To24) depth = 24;
  if (depth != 1 && depth != 8 && depth != 16 && depth != 24) return false;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  if (!pixels_.empty() || created_) return false;
  int rowBytes = depth == 1 ? (width + 7) / 8 : width * (depth / 8);
  int pitch = (rowBytes + 3) & ~3;
  try {
    pixels_.reset(static_cast<size_t>(pitch) * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    return false;
  }
  width_ = width;
  height_ = height;
  depth_ = depth;
  bytesPerPixel_ = depth / 8;
  pitch_ = pitch;
  visibleRect_ = {0, 0, width, height};
  if (window != nullptr && window->alive()) windowDepth_ = window->window().desktopDepth();
  created_ = true;
  return palette_.initPalette(window, depth == 8, allowAll);
}

bool Surface::presentRect(host::WindowHandle* window, int64_t x, int64_t y, int64_t w, int64_t h) {
  if (window == nullptr || !shown_ || !updatesEnabled_) return false;
  const Rect part = intersection(rectAt(x, y, w, h), visibleRect_);
  if (part.empty()) return false;
  return presentArea(window, part, nullptr, RasterOp::SourceCopy);
}

bool Surface::present(host::WindowHandle* window, RasterOp op) {
  PatternBrush white;
  white.rows.fill(0xFF);
  return presentWithBrush(window, white, op);
}

bool Surface::presentWithBrush(host::WindowHandle* window, const PatternBrush& brush, RasterOp op) {
  if (window == nullptr || !shown_ || !updatesEnabled_) return false;
  return presentArea(window, visibleRect_, op == RasterOp::SourceCopy ? nullptr : &brush, op);
}

bool Surface::presentArea(host::WindowHandle* window, Rect area, const PatternBrush* brush, RasterOp op) {
  if (!created_) return false;
  // A drawing thread's pixels and the palette stay as they are for the whole copy.
  const std::lock_guard<std::recursive_mutex> drawing(palette_.mutex());
  // The visible rectangle may reach beyond the surface; those pixels do
  // not exist and are not copied.
  area.left = std::max(area.left, 0);
  area.top = std::max(area.top, 0);
  area.right = std::min(area.right, width_);
  area.bottom = std::min(area.bottom, height_);
  platform::Frame* frame = window->borrowDC();
  if (frame == nullptr) return false;
  palette_.flushPending();
  // The fade thread may be writing the palette: one consistent copy for the whole area.
  const PaletteState::Table colours = depth_ <= 8 ? palette_.liveColours() : PaletteState::Table{};
  // Client position of the area, cut to the frame.
  int originX = displayOrigin_.x - visibleRect_.left;
  int originY = displayOrigin_.y - visibleRect_.top;
  int left = std::max(area.left, -originX);
  int top = std::max(area.top, -originY);
  int right = std::min(area.right, frame->width - originX);
  int bottom = std::min(area.bottom, frame->height - originY);
  bool copied = false;
  if (right > left && bottom > top) {
    int w = right - left;
    // Flat areas (a cleared screen, a filled band) are copied whole: a row
    // of one colour is converted once and repeated, and a row the same as
    // the one above is copied from the frame's row above.
    const size_t rowBytes = static_cast<size_t>(w) * static_cast<size_t>(bytesPerPixel_);
    const uint8_t* above = nullptr;
    for (int y = top; y < bottom; ++y) {
      int clientY = y + originY;
      uint32_t* out = frame->pixels + static_cast<ptrdiff_t>(clientY) * frame->pitch + (left + originX);
      const uint8_t* source = depth_ == 1 ? nullptr : pixelAddress(left, y);
      if (source == nullptr) {
        convertRow(*this, colours, left, y, w, out);
      } else if (brush == nullptr && above != nullptr && std::memcmp(source, above, rowBytes) == 0) {
        std::memcpy(out, out - frame->pitch, static_cast<size_t>(w) * sizeof(uint32_t));
      } else if (std::memcmp(source, source + bytesPerPixel_, rowBytes - static_cast<size_t>(bytesPerPixel_)) == 0) {
        convertRow(*this, colours, left, y, 1, out);
        repeatFirst(out, w);
      } else {
        convertRow(*this, colours, left, y, w, out);
      }
      above = source;
      if (brush == nullptr) continue;
      uint32_t pattern[8];
      brushRow(*brush, clientY, pattern);
      for (int i = 0; i < w; ++i) {
        uint32_t p = pattern[(left + originX + i) & 7];
        out[i] = op == RasterOp::PatternAndSource ? (out[i] & p) : (out[i] | p);
      }
    }
    copied = true;
  }
  window->returnDC(frame);
  presents_.fetch_add(1, std::memory_order_acq_rel);
  return copied;
}

bool Surface::copyRectTo(Surface& destination, int sx, int sy, int w, int h, int dx, int dy) const {
  const Surface& source = *this;
  if (!source.created_ || !destination.created_ || dx < 0 || dy < 0) return false;
  if (source.depth_ != destination.depth_) return false;
  sx = std::max(sx, 0);
  sy = std::max(sy, 0);
  int rows = std::min({h, source.height_ - sy, destination.height_ - dy});
  int columns = std::min({w, source.width_ - sx, destination.width_ - dx});
  if (rows <= 0 || columns <= 0) return true;
  if (source.depth_ == 1) return true;  // nothing copies 1-bit surfaces
  auto bytes = static_cast<size_t>(columns) * static_cast<size_t>(source.bytesPerPixel_);
  for (int r = 0; r < rows; ++r) {
    std::memmove(destination.pixelAddress(dx, dy + r), source.pixelAddress(sx, sy + r), bytes);
  }
  return true;
}

bool Surface::copyRectFrom(const Surface& source, int sx, int sy, int w, int h, int dx, int dy) {
  return source.copyRectTo(*this, sx, sy, w, h, dx, dy);
}

uint32_t Surface::xrgbAt(int x, int y) const {
  uint32_t out = 0;
  convertRow(*this, depth_ <= 8 ? palette_.liveColours() : PaletteState::Table{}, x, y, 1, &out);
  return out;
}

}  // namespace vantor::graphics
