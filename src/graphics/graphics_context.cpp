/*
 * Sets up and tears down the game screen with the facets that draw on it, and answers the host
 * window's questions about it. create builds the screen, the glyph surface and the alpha plane in
 * that order, and marks the context created only when all of them succeed. release does nothing
 * before that point.
 */
#include "graphics/graphics_context.h"

#include "graphics/bitmap_capture.h"

namespace vantor::graphics {

GraphicsContext::GraphicsContext()
    : transitions_(screen_), sprites_(screen_), fader_(screen_), paletteAccess_(screen_.palette()) {}

GraphicsContext::~GraphicsContext() { release(); }

bool GraphicsContext::create(host::WindowHandle* window, int width, int height, int depth, DepthRule rule) {
  window_ = window;
  if (!screen_.create(window, width, height, depth, false, rule)) return false;
  if (!glyphSurface_.create(window, kGlyphSide, kGlyphSide, 1, false)) return false;
  if ((depth == 16 || depth == 24) && !screen_.allocateAlphaPlane()) return false;
  created_ = true;
  return true;
}

void GraphicsContext::release() {
  if (!created_) return;
  // The facets hold the screen by reference, so they are stopped before the screen's objects are
  // released.
  transitions_.stopEffect();
  fader_.stopFade();
  sprites_.stopThread();
  screen_.releaseObjects();
  created_ = false;
}

void GraphicsContext::displayOrigin(int& x, int& y) const {
  x = screen_.displayOrigin().x;
  y = screen_.displayOrigin().y;
}

void GraphicsContext::setDisplayOrigin(int x, int y) { screen_.setDisplayOrigin({x, y}); }

void GraphicsContext::visibleSize(int& width, int& height) const {
  width = screen_.visibleRect().width();
  height = screen_.visibleRect().height();
}

bool GraphicsContext::writeBitmap(platform::Files& files, const std::string& path) {
  // Drawing threads change the pixels under this lock.
  platform::LockGuard hold(screen_.drawingLock());
  return graphics::writeBitmap(screen_, files, path, screen_.visibleRect());
}

}  // namespace vantor::graphics
