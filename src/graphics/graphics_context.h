// The owner of the one game screen and of the facets that draw on it.
// The facets share the screen by reference; the context is what the host
// window paints (host::AttachedScreen).
#pragma once

#include <cstdint>
#include <string>

#include "graphics/palette_access.h"
#include "graphics/picture_drawer.h"
#include "graphics/screen_fader.h"
#include "graphics/screen_surface.h"
#include "graphics/sprite_facet.h"
#include "graphics/surface.h"
#include "graphics/transition_player.h"
#include "host/host_window.h"

namespace vantor::host {
class WindowHandle;
}

namespace vantor::graphics {

class GraphicsContext final : public host::AttachedScreen {
 public:
  static constexpr int kGlyphSide = 256;

  GraphicsContext();
  ~GraphicsContext() override;
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  // The screen (allowAll off), the 256 × 256 1-bit glyph surface, and the
  // alpha plane when the requested depth is 16 or 24. Once per object.
  bool create(host::WindowHandle* window, int width, int height, int depth, DepthRule rule);
  // Ends the facets' threads and makes the screen unusable for presenting.
  void release();
  bool created() const { return created_; }

  ScreenSurface& screen() { return screen_; }
  const ScreenSurface& screen() const { return screen_; }
  Surface& glyphSurface() { return glyphSurface_; }
  PaletteAccess& paletteAccess() { return paletteAccess_; }
  PaletteState& palette() { return screen_.palette(); }
  const PaletteState& palette() const { return screen_.palette(); }
  // The window this screen presents to; null before create.
  host::WindowHandle* window() const { return window_; }

  TransitionPlayer& transitions() { return transitions_; }
  SpriteFacet& sprites() { return sprites_; }
  ScreenFader& fader() { return fader_; }
  PictureDrawer& pictureDrawer() { return pictureDrawer_; }

  // Presenting to the window given to create; any thread (see Surface).
  bool present(RasterOp op = RasterOp::SourceCopy) { return screen_.present(window_, op); }
  bool presentRect(int64_t x, int64_t y, int64_t w, int64_t h) { return screen_.presentRect(window_, x, y, w, h); }
  bool presentWithBrush(const PatternBrush& brush, RasterOp op) { return screen_.presentWithBrush(window_, brush, op); }
  // Save and restore what lies under a text window.
  bool copyRectTo(Surface& destination, int sx, int sy, int w, int h, int dx, int dy) const {
    return screen_.copyRectTo(destination, sx, sy, w, h, dx, dy);
  }
  bool copyRectFrom(const Surface& source, int sx, int sy, int w, int h, int dx, int dy) {
    return screen_.copyRectFrom(source, sx, sy, w, h, dx, dy);
  }

  // host::AttachedScreen: what the window needs for painting.
  bool paint() override { return present(RasterOp::SourceCopy); }
  void displayOrigin(int& x, int& y) const override;
  void setDisplayOrigin(int x, int y) override;
  void visibleSize(int& width, int& height) const override;
  bool writeBitmap(platform::Files& files, const std::string& path) override;

 private:
  // Facets in construction order.
  ScreenSurface screen_;
  TransitionPlayer transitions_;
  SpriteFacet sprites_;
  ScreenFader fader_;
  PictureDrawer pictureDrawer_;
  PaletteAccess paletteAccess_;
  Surface glyphSurface_;
  host::WindowHandle* window_ = nullptr;
  bool created_ = false;
};

}  // namespace vantor::graphics
