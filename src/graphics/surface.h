// An off-screen bitmap with raw pixel memory at 1, 8, 16 or 24 bits per
// pixel, laid out as a top-down DIB section: rows run top to bottom, each
// `pitch` bytes long (the row's data rounded up to a multiple of 4).
//   depth 1:  1 bit a pixel, leftmost pixel in the most significant bit;
//             colours through the palette's entries 0 and 1
//   depth 8:  a palette index a byte
//   depth 16: little-endian 16-bit 5-6-5 (red 0xF800, green 0x07E0, blue 0x001F)
//   depth 24: three bytes blue, green, red
// Pixel (x, y) is at pixels() + y × pitch + x × bytesPerPixel; nothing
// checks x and y, so every caller clips first.
#pragma once

#include <array>
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <vector>

#include "graphics/geometry.h"
#include "graphics/palette_state.h"
#include "platform/sync.h"
#include "platform/zeroed_buffer.h"

namespace vantor::host {
class WindowHandle;
}

namespace vantor::graphics {

// What a requested depth of 16 becomes: the 3.14 build promotes it to 24,
// the 3.14a build keeps it.
enum class DepthRule : uint8_t { Promote16To24, Keep16 };

// The raster operations presenting knows, in our own code.
enum class RasterOp : uint8_t {
  SourceCopy,        // plain copy
  PatternAndSource,  // brush AND source (fades to black)
  PatternOrSource,   // brush OR source (fades to white)
};

// A monochrome 8 × 8 pattern brush: a set bit is white, a clear bit black;
// row r is rows[r], the leftmost pixel in the most significant bit. The
// pattern is aligned to the window's client origin.
struct PatternBrush {
  std::array<uint8_t, 8> rows{};
};

// The palette's recursive lock as a platform::Lock, for the threads that
// draw on a surface while others present it.
class DrawingLock final : public platform::Lock {
 public:
  explicit DrawingLock(std::recursive_mutex& mutex) : mutex_(mutex) {}
  void lock() override { mutex_.lock(); }
  bool tryLock() override { return mutex_.try_lock(); }
  void unlock() override { mutex_.unlock(); }

 private:
  std::recursive_mutex& mutex_;
};

class Surface {
 public:
  static constexpr uint16_t kRedMask = 0xF800;
  static constexpr uint16_t kGreenMask = 0x07E0;
  static constexpr uint16_t kBlueMask = 0x001F;
  static constexpr int kMaxSide = 8192;

  Surface() = default;
  virtual ~Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Allocates the pixels (all 0) and sets up the palette. Fails on a depth
  // other than 1, 8, 16 or 24 (after the depth rule), on a side outside 1 to
  // kMaxSide, on allocation failure, and when already created: a surface is
  // created at most once. `window` may be null (no window depth to read).
  bool create(host::WindowHandle* window, int width, int height, int depth, bool allowAll,
              DepthRule rule = DepthRule::Promote16To24);
  // Leaves the object unusable for presenting and copying; the buffers stay.
  void releaseObjects() { created_ = false; }

  bool created() const { return created_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depth_; }
  int bytesPerPixel() const { return bytesPerPixel_; }
  int pitch() const { return pitch_; }
  int pitchInWords() const { return pitch_ / 2; }
  int windowDepth() const { return windowDepth_; }

  uint8_t* pixels() { return pixels_.data(); }
  const uint8_t* pixels() const { return pixels_.data(); }
  uint8_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch_); }
  const uint8_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch_); }
  uint8_t* pixelAddress(int x, int y) { return row(y) + static_cast<std::ptrdiff_t>(x) * bytesPerPixel_; }
  const uint8_t* pixelAddress(int x, int y) const { return row(y) + static_cast<std::ptrdiff_t>(x) * bytesPerPixel_; }

  PaletteState& palette() { return palette_; }
  const PaletteState& palette() const { return palette_; }
  // Held by every present for its whole copy and by every palette
  // operation; a thread that draws while others present draws under it.
  platform::Lock& drawingLock() { return drawingLock_; }

  // The part of the surface that is shown, and where its top-left corner
  // lands in the window's client area.
  const Rect& visibleRect() const { return visibleRect_; }
  void setVisibleRect(const Rect& rect) { visibleRect_ = rect; }
  Point displayOrigin() const { return displayOrigin_; }
  void setDisplayOrigin(Point origin) { displayOrigin_ = origin; }
  bool updatesEnabled() const { return updatesEnabled_; }
  bool setUpdatesEnabled(bool on) {
    bool old = updatesEnabled_;
    updatesEnabled_ = on;
    return old;
  }
  // False while the screen is faded out.
  // Set by the fade thread while the main thread presents.
  bool shown() const { return shown_.load(std::memory_order_acquire); }
  void setShown(bool on) { shown_.store(on, std::memory_order_release); }

  // Copies a rectangle of surface coordinates, clipped to the visible
  // rectangle, to the window's frame as XRGB through the live palette.
  // False (nothing copied) without a window, while updates are disabled or
  // the screen is not shown, when the rectangle misses the visible rectangle,
  // and when another thread holds the window's frame. Any thread.
  bool presentRect(host::WindowHandle* window, int64_t x, int64_t y, int64_t w, int64_t h);
  // The whole visible rectangle with a raster operation (a pattern
  // operation without a brush uses an all-white one).
  bool present(host::WindowHandle* window, RasterOp op = RasterOp::SourceCopy);
  bool presentWithBrush(host::WindowHandle* window, const PatternBrush& brush, RasterOp op);
  // How many presentations have reached a window, from any thread.
  uint64_t presentCount() const { return presents_.load(std::memory_order_acquire); }

  // Copies w × h pixels from (sx, sy) of this surface to (dx, dy) of
  // `destination` (same depth). Fails unless both are created and dx, dy ≥ 0;
  // negative sx, sy become 0; the source side is cut at this surface's
  // edges and, unlike the original, the destination side at its edges too.
  bool copyRectTo(Surface& destination, int sx, int sy, int w, int h, int dx, int dy) const;
  // The same with the roles exchanged: pixels of `source` into this surface.
  bool copyRectFrom(const Surface& source, int sx, int sy, int w, int h, int dx, int dy);

  // The XRGB colour of pixel (x, y) as presenting shows it (16-bit values
  // widen by repeating their top bits). No clipping.
  uint32_t xrgbAt(int x, int y) const;

 private:
  bool presentArea(host::WindowHandle* window, Rect area, const PatternBrush* brush, RasterOp op);

  platform::ZeroedBuffer<uint8_t> pixels_;  // zero pages until drawn on
  PaletteState palette_;
  DrawingLock drawingLock_{palette_.mutex()};
  bool created_ = false;
  int width_ = 0;
  int height_ = 0;
  int depth_ = 0;
  int bytesPerPixel_ = 0;
  int pitch_ = 0;
  int windowDepth_ = 32;
  Point displayOrigin_;
  Rect visibleRect_;
  bool updatesEnabled_ = true;
  std::atomic<bool> shown_{true};
  std::atomic<uint64_t> presents_{0};
};

}  // namespace vantor::graphics
